# Runs velmor-bench briefly with --json and checks its report: every plug-in asked for is there,
# measured in every run, with finite output and consistent statistics.
# -DBENCH=<program> -DPLUGINS=<arguments separated by |> -DNEEDS=<paths that must exist, by |>

string(REPLACE "|" ";" needs "${NEEDS}")
foreach(path IN LISTS needs)
    if(NOT EXISTS "${path}")
        message("velmor-bench-check: skipped, ${path} is not installed")
        return()
    endif()
endforeach()

# Without a display the framework falls back to display :0, which an editor test running in
# parallel may hold and shut down under the benchmark's feet; a number nothing serves is safe.
set(display 1000)
while(EXISTS "/tmp/.X11-unix/X${display}" OR EXISTS "/tmp/.X${display}-lock")
    math(EXPR display "${display} + 1")
endwhile()

string(REPLACE "|" ";" arguments "${PLUGINS}")
set(runs 3)
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=WAYLAND_DISPLAY "DISPLAY=:${display}" "${BENCH}" --json --seconds 0.25 --warmup 0.1 --runs ${runs} --block 256 ${arguments}
    RESULT_VARIABLE exit_code
    OUTPUT_VARIABLE report
    ERROR_VARIABLE errors)

if(NOT exit_code EQUAL 0)
    message(FATAL_ERROR "velmor-bench exited with ${exit_code}: ${errors}")
endif()

string(JSON count ERROR_VARIABLE json_error LENGTH "${report}" plugins)
if(json_error)
    message(FATAL_ERROR "not a JSON report (${json_error}):\n${report}")
endif()

# The plug-ins asked for: every argument that is not --set or the setting after it.
set(locations "")
set(skip_next FALSE)
foreach(argument IN LISTS arguments)
    if(skip_next)
        set(skip_next FALSE)
    elseif(argument STREQUAL "--set")
        set(skip_next TRUE)
    else()
        list(APPEND locations "${argument}")
    endif()
endforeach()

list(LENGTH locations expected_count)
if(NOT count EQUAL expected_count)
    message(FATAL_ERROR "${count} plug-ins in the report, ${expected_count} asked for:\n${report}")
endif()

string(JSON memory GET "${report}" peakMemoryKiB)
if(NOT memory GREATER 0)
    message(FATAL_ERROR "peak memory ${memory} KiB")
endif()

math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    list(GET locations ${index} location)
    string(JSON reported GET "${report}" plugins ${index} location)
    string(JSON name GET "${report}" plugins ${index} name)
    string(JSON median GET "${report}" plugins ${index} medianRealTimeFactor)
    string(JSON smallest GET "${report}" plugins ${index} minRealTimeFactor)
    string(JSON largest GET "${report}" plugins ${index} maxRealTimeFactor)
    string(JSON ratio GET "${report}" plugins ${index} ratioToFirst)
    string(JSON finite GET "${report}" plugins ${index} outputFinite)
    string(JSON peak GET "${report}" plugins ${index} outputPeak)
    string(JSON measured LENGTH "${report}" plugins ${index} realTimeFactors)
    string(JSON outputs GET "${report}" plugins ${index} outputChannels)

    if(NOT reported STREQUAL location)
        message(FATAL_ERROR "plug-in ${index} is ${reported}, not ${location}")
    endif()
    if(name STREQUAL "")
        message(FATAL_ERROR "${location} has no name in the report")
    endif()
    if(NOT measured EQUAL runs)
        message(FATAL_ERROR "${name}: ${measured} runs measured, not ${runs}")
    endif()
    if(NOT median GREATER 0 OR median LESS smallest OR median GREATER largest)
        message(FATAL_ERROR "${name}: median ${median} is not within ${smallest} to ${largest}")
    endif()
    if(NOT finite STREQUAL "ON" AND NOT finite STREQUAL "true")
        message(FATAL_ERROR "${name}: output was not finite")
    endif()
    if(NOT peak GREATER 0 OR NOT outputs GREATER 0)
        message(FATAL_ERROR "${name}: no output (peak ${peak}, ${outputs} channels)")
    endif()
    if(index EQUAL 0 AND NOT ratio EQUAL 1)
        message(FATAL_ERROR "the first plug-in's ratio to itself is ${ratio}")
    endif()
    if(NOT ratio GREATER 0)
        message(FATAL_ERROR "${name}: ratio to the first ${ratio}")
    endif()

    # Settings the plug-in took are reported in its own words.
    string(JSON settings_count ERROR_VARIABLE no_settings LENGTH "${report}" plugins ${index} settings)
    if(NOT no_settings AND settings_count GREATER 0)
        math(EXPR last_setting "${settings_count} - 1")
        foreach(setting RANGE ${last_setting})
            string(JSON asked GET "${report}" plugins ${index} settings ${setting} asked)
            string(JSON shown GET "${report}" plugins ${index} settings ${setting} text)
            message(STATUS "${name}: ${asked} -> ${shown}")
            string(REGEX REPLACE "^[^=]*=" "" value "${asked}")
            string(TOUPPER "${value}" value)
            string(TOUPPER "${shown}" shown_upper)
            if(NOT value MATCHES "^[0-9.]+$" AND NOT shown_upper STREQUAL value)
                message(FATAL_ERROR "${name}: ${asked} shows \"${shown}\"")
            endif()
        endforeach()
    endif()

    message(STATUS "${name}: median real-time factor ${median}")
endforeach()
