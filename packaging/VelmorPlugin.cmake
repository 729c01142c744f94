# The LV2 plug-in URI, used by the framework's LV2 client and by the host tests.
set(VELMOR_LV2_URI "urn:velmor:velmor")

# Windows gets the VST3 plug-in and the standalone program: the framework's LV2 helper would have
# to run the Windows plug-in at build time.
if(WIN32)
    set(velmor_formats VST3 Standalone)
else()
    set(velmor_formats VST3 LV2 Standalone)
endif()

# The plug-in's identity as hosts and users see it. The manufacturer's website and e-mail stay
# empty (the framework's defaults), and the framework forms the VST3 class IDs from the two codes.
juce_add_plugin(VELMOR
    PRODUCT_NAME "VELMOR"
    PLUGIN_NAME "VELMOR"
    COMPANY_NAME "VELMOR"
    BUNDLE_ID "com.velmor.velmor"
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE VlmV
    PLUGIN_CODE Vlmp
    FORMATS ${velmor_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Distortion
    # Our own stable identifier, independent of any web address. The framework warns that it
    # expects an http URI; hosts accept any absolute URI.
    LV2URI "${VELMOR_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)
# The host guards stand in front of the modules' entry points on both systems.
if(WIN32)
    include("${CMAKE_CURRENT_LIST_DIR}/windows/WindowsResources.cmake")
else()
    include("${CMAKE_CURRENT_LIST_DIR}/Lv2Bundle.cmake")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/HostGuards.cmake")

# JUCE_VST3_CAN_REPLACE_VST2=0: the VST3 class IDs follow the framework's own scheme, with no
# VST2 identity. The standalone program is the framework's own application, whose defaults
# (several instances, no preferred channel configurations, MIDI inputs left closed, settings
# in "VELMOR.settings") are the ones the product wants.
target_compile_definitions(VELMOR
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_REPORT_APP_USAGE=0
        # On Linux the standalone program offers JACK (and PipeWire's JACK server) beside ALSA;
        # the framework opens libjack at run time, so it runs without JACK installed too. On
        # Windows, where the framework has no JACK, it plays through WASAPI or DirectSound.
        $<$<NOT:$<PLATFORM_ID:Windows>>:JUCE_JACK=1>
        # Debian's framework falls back to the plug-in name as URI unless this is defined on
        # every client source, before the framework's own generated definition is read.
        JucePlugin_LV2URI="${VELMOR_LV2_URI}")

# JUCE 7 shows its splash screen unless told not to; JUCE 8 has none and warns about the setting.
if(JUCE_VERSION VERSION_LESS 8)
    target_compile_definitions(VELMOR PUBLIC JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()

target_link_libraries(VELMOR
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        velmor_codecs
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Installation: the plug-in bundles go where Linux hosts look for them and the standalone program
# into bin, all under the install prefix. A per-user install, which needs no administrator
# rights, puts them into the home folder of whoever configures the build: ~/.vst3, ~/.lv2 and
# ~/.local/bin.
option(VELMOR_INSTALL_PER_USER "Install into ~/.vst3, ~/.lv2 and ~/.local/bin instead of under the prefix" OFF)

if(WIN32)
    # Laid out as under C:\Program Files, where Windows hosts look for VST3 plug-ins in
    # Common Files\VST3.
    set(velmor_vst3_destination "Common Files/VST3")
    set(velmor_program_destination "VELMOR")
elseif(VELMOR_INSTALL_PER_USER)
    set(velmor_vst3_destination "$ENV{HOME}/.vst3")
    set(velmor_lv2_destination "$ENV{HOME}/.lv2")
    set(velmor_program_destination "$ENV{HOME}/.local/bin")
else()
    set(velmor_vst3_destination "lib/vst3")
    set(velmor_lv2_destination "lib/lv2")
    set(velmor_program_destination "bin")
endif()

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VELMOR_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION "${velmor_vst3_destination}"
    USE_SOURCE_PERMISSIONS
    COMPONENT plugins)
if(TARGET VELMOR_LV2)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VELMOR_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${velmor_lv2_destination}"
        USE_SOURCE_PERMISSIONS
        COMPONENT plugins)
endif()
install(TARGETS VELMOR_Standalone
    RUNTIME DESTINATION "${velmor_program_destination}"
    COMPONENT standalone)

# The presets are made by one of the Linux tools.
if(NOT WIN32)
    include("${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cmake")
endif()
