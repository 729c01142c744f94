# The factory presets, made at build time by velmor-presets (tools/presets) from one source:
# LV2 presets in the built bundle, VST3 preset files and saved-state files.
set(VELMOR_FACTORY_PRESET_SOURCE "${CMAKE_CURRENT_LIST_DIR}/presets/factory-presets.ini")
set(VELMOR_FACTORY_PRESET_DIR "${CMAKE_BINARY_DIR}/presets")

# The framework writes the bundle's manifest after every link of the LV2 module; the presets go
# into it afterwards, and again whenever the module, the source or the generator changes.
set(velmor_lv2_presets_stamp "${VELMOR_FACTORY_PRESET_DIR}/lv2-bundle.stamp")
add_custom_command(
    OUTPUT "${velmor_lv2_presets_stamp}"
    COMMAND velmor-presets "${VELMOR_FACTORY_PRESET_SOURCE}" --lv2-bundle "$<TARGET_FILE_DIR:VELMOR_LV2>"
    COMMAND "${CMAKE_COMMAND}" -E touch "${velmor_lv2_presets_stamp}"
    DEPENDS velmor-presets VELMOR_LV2 "${VELMOR_FACTORY_PRESET_SOURCE}"
    COMMENT "Adding the factory presets to the LV2 bundle"
    VERBATIM)
add_custom_target(VELMOR_LV2_Presets ALL DEPENDS "${velmor_lv2_presets_stamp}")

# VST3 hosts look for presets in <vendor>/<plug-in name> under their preset folders; the state
# files go where the standalone program's "Load a saved state..." and velmor-render --state can
# be pointed at them.
get_target_property(velmor_vendor VELMOR JUCE_COMPANY_NAME)
get_target_property(velmor_plugin_name VELMOR JUCE_PLUGIN_NAME)

if(VELMOR_INSTALL_PER_USER)
    set(velmor_vst3_preset_destination "$ENV{HOME}/.vst3/presets/${velmor_vendor}/${velmor_plugin_name}")
    set(velmor_state_preset_destination "$ENV{HOME}/.local/share/velmor/presets")
else()
    set(velmor_vst3_preset_destination "share/vst3/presets/${velmor_vendor}/${velmor_plugin_name}")
    set(velmor_state_preset_destination "share/velmor/presets")
endif()

# Hosts save their users' own presets into the same folders: the install replaces or removes
# only files an earlier install put there (InstallPresets.cmake).
foreach(kind vst3 state)
    install(CODE "set(VELMOR_PRESETS_FROM \"${VELMOR_FACTORY_PRESET_DIR}/${kind}\")
set(VELMOR_PRESETS_TO \"${velmor_${kind}_preset_destination}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/InstallPresets.cmake\")"
        COMPONENT presets)
endforeach()
