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

# The presets themselves, without the records of which files the generator and the install wrote.
function(expect_same_files built_folder installed_folder)
    file(GLOB built RELATIVE "${built_folder}" "${built_folder}/*")
    file(GLOB installed RELATIVE "${installed_folder}" "${installed_folder}/*")
    list(FILTER built EXCLUDE REGEX "^\\.")
    list(FILTER installed EXCLUDE REGEX "^\\.")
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

# Installed again over a folder where a host saved a user's own presets, one of them under a
# factory preset's name: both are left as the user saved them, the other presets stay.
file(GLOB factory RELATIVE "${PREFIX}/${VST3_PRESETS}" "${PREFIX}/${VST3_PRESETS}/*.vstpreset")
list(GET factory 0 taken)
file(WRITE "${PREFIX}/${VST3_PRESETS}/My Snare.vstpreset" "the user's snare")
file(WRITE "${PREFIX}/${VST3_PRESETS}/${taken}" "the user's own preset of that name")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component presets
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "installing again failed (${result}):\n${output}")
endif()
file(READ "${PREFIX}/${VST3_PRESETS}/My Snare.vstpreset" snare)
file(READ "${PREFIX}/${VST3_PRESETS}/${taken}" kept)
if(NOT snare STREQUAL "the user's snare" OR NOT kept STREQUAL "the user's own preset of that name")
    message(FATAL_ERROR "installing again replaced a user's own preset:\n${output}")
endif()
string(FIND "${output}" "Left as it is, not installed by VELMOR or changed since: ${PREFIX}/${VST3_PRESETS}/${taken}" said)
if(said EQUAL -1)
    message(FATAL_ERROR "installing again did not name the preset it left alone:\n${output}")
endif()
file(REMOVE "${PREFIX}/${VST3_PRESETS}/My Snare.vstpreset")
file(COPY_FILE "${PRESET_DIR}/vst3/${taken}" "${PREFIX}/${VST3_PRESETS}/${taken}")
expect_same_files("${PRESET_DIR}/vst3" "${PREFIX}/${VST3_PRESETS}")

set(bundle "${PREFIX}/lib/lv2/VELMOR.lv2")
file(READ "${bundle}/manifest.ttl" manifest)
string(FIND "${manifest}" "rdfs:seeAlso <factory-presets.ttl>" entry)
if(entry EQUAL -1 OR NOT EXISTS "${bundle}/factory-presets.ttl")
    message(FATAL_ERROR "the installed LV2 bundle lacks its presets:\n${manifest}")
endif()

# The presets component alone: those two folders and nothing else.
install_into("${PREFIX}" --component presets)
file(GLOB_RECURSE everything RELATIVE "${PREFIX}" "${PREFIX}/*")
list(FILTER everything EXCLUDE REGEX "/\\.velmor-installed$")
file(GLOB vst3 RELATIVE "${PREFIX}" "${PREFIX}/${VST3_PRESETS}/*.vstpreset")
file(GLOB state RELATIVE "${PREFIX}" "${PREFIX}/${STATE_PRESETS}/*.state")
list(APPEND vst3 ${state})
list(SORT vst3)
list(SORT everything)
if(NOT everything STREQUAL vst3)
    message(FATAL_ERROR "the presets component installs\n  ${everything}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
