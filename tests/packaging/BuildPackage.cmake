# Builds the Debian package from a finished build into a scratch folder, leaving the build's own
# package alone, and unpacks it into a scratch root as dpkg would install it. Installs the build
# under a scratch prefix too, for the bundles as the install rules lay them out.
# cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -DPACKAGE_FILE=<deb> -P <this file>
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
endfunction()

run("${CMAKE_CPACK_COMMAND}" --config "${BUILD_DIR}/CPackConfig.cmake" -G DEB -B "${SCRATCH}")
file(REMOVE_RECURSE "${SCRATCH}/_CPack_Packages")

file(GLOB packages "${SCRATCH}/*.deb")
if(NOT packages STREQUAL PACKAGE_FILE)
    message(FATAL_ERROR "expected the one package ${PACKAGE_FILE}, CPack made: ${packages}")
endif()

run(dpkg -x "${PACKAGE_FILE}" "${SCRATCH}/root")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH}/installed")
