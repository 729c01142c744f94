# Installs into a scratch prefix and checks that the factory presets land where hosts look for
# them, the same bytes as built: cmake -DBUILD_DIR=<build> -DPREFIX=<scratch>
# -DPRESET_DIR=<built presets> -DVST3_PRESETS=<relative folder> -DSTATE_PRESETS=<relative folder> -P <this file>
function(install_into prefix)
    file(REMOVE_RECURSE "${prefix}")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${ARGN}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "install failed (${result}):\n${output}")
    endif()
endfunction()

function(expect_same_files built_folder installed_folder)
    file(GLOB built RELATIVE "${built_folder}" "${built_folder}/*")
    file(GLOB installed RELATIVE "${installed_folder}" "${installed_folder}/*")
    list(LENGTH built count)
    if(count LESS 16)
        message(FATAL_ERROR "only ${count} presets built in ${built_folder}")
    endif()
    if(NOT built STREQUAL installed)
        message(FATAL_ERROR "${installed_folder} holds\n  ${installed}\nbut the build made\n  ${built}")
    endif()
    foreach(name IN LISTS built)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${built_folder}/${name}" "${installed_folder}/${name}"
            RESULT_VARIABLE different)
        if(NOT different EQUAL 0)
            message(FATAL_ERROR "installed ${name} differs from the built one")
        endif()
    endforeach()
endfunction()

# Everything: the presets beside the plug-ins, the LV2 presets inside the bundle.
install_into("${PREFIX}")
expect_same_files("${PRESET_DIR}/vst3" "${PREFIX}/${VST3_PRESETS}")
expect_same_files("${PRESET_DIR}/state" "${PREFIX}/${STATE_PRESETS}")

set(bundle "${PREFIX}/lib/lv2/VELMOR.lv2")
file(READ "${bundle}/manifest.ttl" manifest)
string(FIND "${manifest}" "rdfs:seeAlso <factory-presets.ttl>" entry)
if(entry EQUAL -1 OR NOT EXISTS "${bundle}/factory-presets.ttl")
    message(FATAL_ERROR "the installed LV2 bundle lacks its presets:\n${manifest}")
endif()

# The presets component alone: those two folders and nothing else.
install_into("${PREFIX}" --component presets)
file(GLOB_RECURSE everything RELATIVE "${PREFIX}" "${PREFIX}/*")
file(GLOB vst3 RELATIVE "${PREFIX}" "${PREFIX}/${VST3_PRESETS}/*.vstpreset")
file(GLOB state RELATIVE "${PREFIX}" "${PREFIX}/${STATE_PRESETS}/*.state")
list(APPEND vst3 ${state})
list(SORT vst3)
list(SORT everything)
if(NOT everything STREQUAL vst3)
    message(FATAL_ERROR "the presets component installs\n  ${everything}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
