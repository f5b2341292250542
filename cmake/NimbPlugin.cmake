# The plug-in target. juce_add_plugin makes `Nimb` a static library with our
# code and the JUCE modules; the format targets (Nimb_VST3, Nimb_LV2,
# Nimb_Standalone, and AU on macOS) wrap it. Tests, benchmarks and nimb-render
# link `Nimb` too, so the modules compile once.
set(NIMB_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND NIMB_FORMATS AU)
endif()

set(NIMB_LV2_URI "https://veltra.audio/plugins/nimb")

juce_add_plugin(Nimb
    COMPANY_NAME "Veltra Audio"
    COMPANY_WEBSITE "https://veltra.audio"
    BUNDLE_ID "audio.veltra.nimb"
    PRODUCT_NAME "Veltra Nimb"
    PLUGIN_MANUFACTURER_CODE Vlta
    PLUGIN_CODE Nimb
    FORMATS ${NIMB_FORMATS}
    LV2URI "${NIMB_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Reverb
    AU_MAIN_TYPE kAudioUnitType_Effect
    DESCRIPTION "Atmosphere effect: a layered ambient cloud from what you play")
nimb_use_patched_juce_wrappers(Nimb)

# The Standalone's application class is ours: it uses a running JACK server
# and ALSA otherwise. JACK support is compiled into the one JUCE file that
# holds it (JUCE loads libjack at run time; the build needs its header).
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)
target_sources(Nimb_Standalone PRIVATE "${CMAKE_SOURCE_DIR}/src/standalone/NimbStandaloneApp.cpp")
target_compile_definitions(Nimb_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

target_compile_definitions(Nimb
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        # Debian's JUCE defines the LV2 URI as the plug-in name before the
        # generated defines are read, which makes hosts unable to instantiate
        # the bundle; defining it here wins.
        JucePlugin_LV2URI="${NIMB_LV2_URI}")

# Untrusted XML (states, presets, the library file) is read with libexpat.
find_package(EXPAT REQUIRED)

# FFTW (single precision, with its thread-safe planner hook) for the phase
# vocoder's transforms and SLEEF for its vectorised atan2 and sin/cos. Both
# pick their SIMD code at run time, so the build needs no -march beyond the
# x86-64 baseline (SSE2).
find_package(PkgConfig REQUIRED)
pkg_check_modules(NIMB_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(NIMB_SLEEF REQUIRED IMPORTED_TARGET sleef)
find_library(NIMB_FFTW3F_THREADS fftw3f_threads REQUIRED)

target_link_libraries(Nimb
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        EXPAT::EXPAT
    PUBLIC
        PkgConfig::NIMB_FFTW3F
        PkgConfig::NIMB_SLEEF
        ${NIMB_FFTW3F_THREADS}
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Everything that links the shared code (tests, benchmarks, the CLI) sees the
# same headers and JUCE configuration as the plug-in itself.
function(nimb_use_shared_code target)
    target_link_libraries(${target} PRIVATE Nimb)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Nimb,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Nimb,COMPILE_DEFINITIONS>)
endfunction()
