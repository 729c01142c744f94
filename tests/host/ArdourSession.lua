-- One step of an Ardour session around VELMOR, run headless by ardour7-lua on the dummy backend.
-- Arguments come from the environment:
--   VELMOR_SESSION_STEP     "create": a new session with a stereo track, the test signal and VELMOR
--                           with the settings applied; exports it and saves. "reopen": loads that
--                           session, exports it again and saves. "input": loads it and exports it
--                           with VELMOR switched off. One export per process (see export below).
--   VELMOR_SESSION_DIR      the session's folder (its name is the folder's last component)
--   VELMOR_PLUGIN_TYPE      "LV2" or "VST3"
--   VELMOR_PLUGIN_ID        the plug-in's URI (LV2) or name (VST3)
--   VELMOR_SETTINGS         "label=value;..." with the values as the host shows them
--   VELMOR_EXPORT_SECONDS   length of each export
-- Each export is written as <step's name>.wav ("created", "reopened", "input") into the
-- session's export folder, and the values the host shows for the settings' parameters to
-- values-<step>.txt in the session folder.

io.stdout:setvbuf ("line")

local step = os.getenv ("VELMOR_SESSION_STEP")
local sessionDir = os.getenv ("VELMOR_SESSION_DIR")
local sessionName = sessionDir:match ("([^/]+)/*$")
local pluginType = ARDOUR.PluginType[os.getenv ("VELMOR_PLUGIN_TYPE")]
local pluginId = os.getenv ("VELMOR_PLUGIN_ID")
local sampleRate = 48000
local exportSamples = math.floor (tonumber (os.getenv ("VELMOR_EXPORT_SECONDS")) * sampleRate)

local function fail (message)
	print ("FAILED: " .. message)
	os.exit (1)
end

local settings = {}
for label, value in os.getenv ("VELMOR_SETTINGS"):gmatch ("([^=;]+)=([^;]+)") do
	settings[#settings + 1] = { label = label, value = tonumber (value) }
end

local function startEngine ()
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	if backend:isnil () then fail ("no dummy backend") end
	backend:set_device_name ("Silence")
	backend:set_sample_rate (sampleRate)
	backend:set_buffer_size (512)
	if AudioEngine:start (false) ~= 0 then fail ("the audio engine did not start") end
end

local function findVelmor ()
	local names = {}
	for route in Session:get_routes ():iter () do
		local i = 0
		while not route:nth_plugin (i):isnil () do
			local processor = route:nth_plugin (i)
			if processor:to_insert ():plugin (0):name () == "VELMOR" then return processor end
			names[#names + 1] = processor:name ()
			i = i + 1
		end
	end
	fail ("the reopened session has no VELMOR, only: " .. table.concat (names, ", "))
end

-- The plug-in's host controls by their labels.
local function controlsOf (processor)
	local controls = {}
	local automatable = processor:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () then controls[control:name ()] = control end
	end
	return controls
end

local function controlFor (controls, label)
	local control = controls[label] or controls["property-" .. pluginId .. ":" .. label]
	if control == nil then fail ("no control for " .. label) end
	return control
end

local function waitForPlugins ()
	-- Long enough for the plug-in's 20 ms smoothing to settle, in real time.
	ARDOUR.LuaAPI.usleep (500000)
end

-- Ardour 7.3 corrupts its heap as it destroys an exporter's channels (with or without a plug-in
-- in the session, most often with a second export in the process; glibc's malloc checking stops
-- it there). The one exporter of a step is therefore kept, and the process ends without closing
-- the session once the session is saved.
local exporter = nil

local function export (name)
	exporter = Session:simple_export ()
	exporter:set_name (name)
	exporter:set_folder (sessionDir .. "/export")
	exporter:set_range (0, exportSamples)
	if not exporter:set_preset ("5d8f8fa6-6d3b-4b92-9a8d-76bc6d2c6d07") then fail ("no export preset") end
	if not exporter:run_export () then fail ("export " .. name .. " failed") end
end

local function writeValues (processor)
	local controls = controlsOf (processor)
	local file = io.open (sessionDir .. "/values-" .. step .. ".txt", "w")
	for _, setting in ipairs (settings) do
		file:write (string.format ("%s=%.9g\n", setting.label, controlFor (controls, setting.label):get_value ()))
	end
	file:close ()
end

startEngine ()

if step == "create" then
	if not create_session (sessionDir, sessionName, sampleRate) then fail ("could not create the session") end

	local track = Session:new_audio_track (2, 2, nil, 1, "VELMOR", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
	local signal = ARDOUR.LuaAPI.new_luaproc (Session, "VELMOR test signal")
	if signal:isnil () then fail ("could not create the test signal") end
	local velmor = ARDOUR.LuaAPI.new_plugin (Session, pluginId, pluginType, "")
	if velmor:isnil () then fail ("could not create VELMOR") end
	track:add_processor_by_index (signal, 0, nil, true)
	track:add_processor_by_index (velmor, 1, nil, true)

	local controls = controlsOf (velmor)
	for _, setting in ipairs (settings) do
		controlFor (controls, setting.label):set_value (setting.value, PBD.GroupControlDisposition.NoGroup)
	end
	waitForPlugins ()
	export ("created")
	writeValues (velmor)
	Session:save_state ("", false, false, false, false, false)
elseif step == "reopen" then
	if not load_session (sessionDir, sessionName) then fail ("could not load the session") end
	local velmor = findVelmor ()
	waitForPlugins ()
	writeValues (velmor)
	export ("reopened")
	-- The plug-in's own state as it is after reopening, for the values no host control shows.
	Session:save_state ("", false, false, false, false, false)
elseif step == "input" then
	-- The test signal as it reaches VELMOR: the same session with VELMOR switched off, not saved.
	if not load_session (sessionDir, sessionName) then fail ("could not load the session") end
	findVelmor ():deactivate ()
	waitForPlugins ()
	export ("input")
else
	fail ("unknown step " .. tostring (step))
end

AudioEngine:stop (false)
print ("DONE " .. step)
os.exit (0, false)
