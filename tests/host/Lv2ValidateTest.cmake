# Validates every description file of the built LV2 bundle, presets included, against the LV2
# vocabularies installed on the machine (lv2_validate from Debian's lv2-dev, with sord_validate
# from sordi). BUNDLE is the bundle folder.
find_program(LV2_VALIDATE lv2_validate REQUIRED)
find_program(SORD_VALIDATE sord_validate REQUIRED)

file(GLOB descriptions "${BUNDLE}/*.ttl")
if(NOT descriptions)
    message(FATAL_ERROR "No description files in ${BUNDLE}")
endif()

execute_process(COMMAND "${LV2_VALIDATE}" ${descriptions}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE result)

# lv2_validate reports its findings but exits with 0 either way.
if(NOT result EQUAL 0 OR output MATCHES "error:" OR NOT output MATCHES "Found 0 errors")
    message(FATAL_ERROR "lv2_validate found problems:\n${output}")
endif()
