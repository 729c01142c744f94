# The framework with VST3 and LV2 hosting, for programs that load built plug-ins (the host
# tests and the plug-in benchmark). It holds no product code, so what such a program sees of
# VELMOR is only what a third-party host would see.
add_library(velmor_hosting STATIC)
target_link_libraries(velmor_hosting
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        velmor_codecs
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
target_compile_definitions(velmor_hosting
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_STANDALONE_APPLICATION=1
    INTERFACE
        $<TARGET_PROPERTY:velmor_hosting,COMPILE_DEFINITIONS>)
target_include_directories(velmor_hosting
    INTERFACE $<TARGET_PROPERTY:velmor_hosting,INCLUDE_DIRECTORIES>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(velmor_hosting PUBLIC -Wno-dangling-pointer)
    # The framework's bundled LV2 host library trips a format warning that is not ours.
    target_compile_options(velmor_hosting PRIVATE -Wno-format-overflow)
endif()
