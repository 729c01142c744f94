-- The input of the Ardour session test (ArdourSession.lua), an Ardour Lua DSP processor: two
-- tones per channel computed from the transport position, and silence while the transport
-- stands, so that every export starts VELMOR from the state a freshly prepared processor has.
ardour { ["type"] = "dsp", name = "VELMOR test signal", category = "Instrument", license = "MIT",
         author = "VELMOR", description = "Two tones per channel, following the transport" }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
local rate = 48000
function dsp_init (r) rate = r end
function dsp_run (ins, outs, n)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for c = 1, 2 do
		local out = outs[c]:array ()
		for i = 1, n do
			if rolling then
				local t = (start + i - 1) / rate
				out[i] = 0.55 * math.sin (2 * math.pi * (110 * c) * t) + 0.25 * math.sin (2 * math.pi * (1375 + 250 * c) * t)
			else
				out[i] = 0
			end
		end
	end
end
