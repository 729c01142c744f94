# Installs the Windows build into an empty folder and checks that it holds exactly the VST3
# bundle under Common Files/VST3 and the program in a folder of its own, as under C:\Program Files.
# -DBUILD_DIR=<Windows build folder> -DSTAGING_DIR=<empty folder to install into>
file(REMOVE_RECURSE "${STAGING_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGING_DIR}"
    RESULT_VARIABLE exit_code OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT exit_code EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${exit_code}): ${errors}")
endif()

file(GLOB_RECURSE installed RELATIVE "${STAGING_DIR}" "${STAGING_DIR}/*")
list(SORT installed)
set(expected
    "Common Files/VST3/VELMOR.vst3/Contents/x86_64-win/VELMOR.vst3"
    "VELMOR/VELMOR.exe")
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
message(STATUS "installed: ${installed}")
