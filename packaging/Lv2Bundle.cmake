# The LV2 bundle's description files come from the framework's generator, which runs after
# VELMOR_LV2 is linked; this step follows it and mends what hosts and lv2_validate would misread.
add_custom_command(TARGET VELMOR_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-DBUNDLE_DIR=$<TARGET_FILE_DIR:VELMOR_LV2>"
        "-DPLUGIN_URI=${VELMOR_LV2_URI}"
        -P "${CMAKE_CURRENT_LIST_DIR}/lv2/MendLv2Bundle.cmake"
    VERBATIM)
