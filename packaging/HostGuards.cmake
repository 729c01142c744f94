# The host guards (source/hostguard) in front of the framework's VST3 and LV2 clients. The
# framework's entry points are renamed for their own translation units, and the guards export
# the names hosts look for; the modules export nothing else. The VST3 guard stands in front of
# the Linux and the Windows module alike; the LV2 guard, the X11 preparation and the export
# maps are Linux's (the Windows module keeps to the exports VELMOR.def lists).
get_target_property(velmor_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(velmor_plugin_client "${velmor_juce_modules}/juce_audio_plugin_client")
set(velmor_hostguard_dir "${PROJECT_SOURCE_DIR}/source/hostguard")

set_source_files_properties("${velmor_plugin_client}/juce_audio_plugin_client_VST3.cpp"
    PROPERTIES COMPILE_DEFINITIONS "GetPluginFactory=velmorFrameworkGetPluginFactory")

target_sources(VELMOR_VST3 PRIVATE
    "${velmor_hostguard_dir}/Vst3Entry.cpp"
    "${velmor_hostguard_dir}/Vst3FactoryGuard.cpp"
    "${velmor_hostguard_dir}/Vst3ComponentGuard.cpp")
target_include_directories(VELMOR_VST3 SYSTEM PRIVATE
    "${velmor_juce_modules}/juce_audio_processors/format_types/VST3_SDK")
target_compile_definitions(VELMOR_VST3 PRIVATE VELMOR_GUARDS_VST3=1)

# On Windows the framework marks its renamed factory function, InitDll and ExitDll for export
# itself, and the linker would export the renamed function beside VELMOR.def's names: in the
# framework's VST3 translation unit nothing is marked, and VELMOR.def lists all three exports.
if(WIN32)
    set_property(SOURCE "${velmor_plugin_client}/juce_audio_plugin_client_VST3.cpp"
        APPEND PROPERTY COMPILE_DEFINITIONS "dllexport=")
endif()

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

target_sources(VELMOR_VST3 PRIVATE "${velmor_hostguard_dir}/X11AtomPreparer.cpp")
target_compile_definitions(VELMOR_VST3 PRIVATE VELMOR_PREPARES_X11=1)

set_source_files_properties("${velmor_plugin_client}/juce_audio_plugin_client_LV2.cpp"
    PROPERTIES COMPILE_DEFINITIONS "lv2_descriptor=velmorFrameworkLv2Descriptor;lv2ui_descriptor=velmorFrameworkLv2UiDescriptor")
target_sources(VELMOR_LV2 PRIVATE
    "${velmor_hostguard_dir}/Lv2Entry.cpp"
    "${velmor_hostguard_dir}/Lv2PluginGuard.cpp"
    "${velmor_hostguard_dir}/Lv2UiGuard.cpp"
    "${velmor_hostguard_dir}/Lv2BlockLengthOption.cpp"
    "${velmor_hostguard_dir}/Lv2FallbackUridMap.cpp"
    "${velmor_hostguard_dir}/X11AtomPreparer.cpp")
target_compile_definitions(VELMOR_LV2 PRIVATE VELMOR_GUARDS_LV2=1)

target_link_options(VELMOR_VST3 PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/hostguard/vst3.map")
target_link_options(VELMOR_LV2 PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/hostguard/lv2.map")
set_property(TARGET VELMOR_VST3 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/hostguard/vst3.map")
set_property(TARGET VELMOR_LV2 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/hostguard/lv2.map")
