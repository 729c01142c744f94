# The plug-in's identity as hosts and users see it.
juce_add_plugin(VELMOR
    PRODUCT_NAME "VELMOR"
    COMPANY_NAME "VELMOR"
    BUNDLE_ID "com.velmor.velmor"
    VERSION "1.0.0"
    PLUGIN_MANUFACTURER_CODE VlmV
    PLUGIN_CODE Vlmp
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Distortion
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(VELMOR
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0)

target_link_libraries(VELMOR
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        PkgConfig::VELMOR_CODECS
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
