# Installs the built deliverables under a scratch prefix and checks that each lands where hosts
# and users look: cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DLV2_URI=<uri> -P <this file>
file(REMOVE_RECURSE "${PREFIX}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed (${result}):\n${output}")
endif()

set(expected_files
    "lib/vst3/VELMOR.vst3/Contents/x86_64-linux/VELMOR.so"
    "lib/lv2/VELMOR.lv2/manifest.ttl"
    "lib/lv2/VELMOR.lv2/dsp.ttl"
    "lib/lv2/VELMOR.lv2/libVELMOR.so"
    "bin/VELMOR")
foreach(relative IN LISTS expected_files)
    if(NOT EXISTS "${PREFIX}/${relative}")
        message(FATAL_ERROR "missing after install: ${relative}\n${output}")
    endif()
endforeach()

execute_process(COMMAND test -x "${PREFIX}/bin/VELMOR" RESULT_VARIABLE not_executable)
if(NOT not_executable EQUAL 0)
    message(FATAL_ERROR "bin/VELMOR is not executable")
endif()

file(READ "${PREFIX}/lib/lv2/VELMOR.lv2/manifest.ttl" manifest)
string(FIND "${manifest}" "<${LV2_URI}>" uri_position)
if(uri_position EQUAL -1)
    message(FATAL_ERROR "the installed LV2 manifest does not name <${LV2_URI}>:\n${manifest}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
