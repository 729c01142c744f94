# Runs the installed velmor-render's demo and checks that it writes the same files, byte for
# byte, as the renderer of the build.
# cmake -DINSTALLED_RENDER=<program> -DBUILT_RENDER=<program> -DSCRATCH=<folder> -P <this file>
file(REMOVE_RECURSE "${SCRATCH}")

foreach(which installed built)
    string(TOUPPER "${which}" program_variable)
    execute_process(COMMAND "${${program_variable}_RENDER}" --demo "${SCRATCH}/${which}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the ${which} velmor-render --demo failed (${result}):\n${output}")
    endif()
    file(GLOB ${which}_files RELATIVE "${SCRATCH}/${which}" "${SCRATCH}/${which}/*.wav")
endforeach()

if(NOT installed_files OR NOT installed_files STREQUAL built_files)
    message(FATAL_ERROR "the installed demo wrote [${installed_files}], the built one [${built_files}]")
endif()

foreach(name IN LISTS installed_files)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/installed/${name}" "${SCRATCH}/built/${name}"
        RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "the installed demo's ${name} differs from the built one's")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
