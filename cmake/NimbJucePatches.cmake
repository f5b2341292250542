# JUCE 7.0.5's format wrappers, patched where they misbehave in real hosts
# (docs/juce-patches.md says what each patch changes and why). The installed
# JUCE is never touched: the files a patch changes are copied into the build
# tree at configure time and patched there. A patch that no longer applies
# exactly (no fuzz) stops the configure.
set(NIMB_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(nimb_juce_patches
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-process-without-copy.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-lv2-values-and-metadata.patch")
set(nimb_juce_patched_files
    juce_audio_processors/format_types/juce_VST3Common.h
    juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp
    juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)

find_program(NIMB_PATCH_PROGRAM patch REQUIRED)
set(staging "${CMAKE_BINARY_DIR}/juce-patched-staging")
file(REMOVE_RECURSE "${staging}")
foreach(relative IN LISTS nimb_juce_patched_files)
    get_filename_component(folder "${staging}/${relative}" DIRECTORY)
    file(COPY "${JUCE_MODULES_DIR}/${relative}" DESTINATION "${folder}")
endforeach()
foreach(patch_file IN LISTS nimb_juce_patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
    execute_process(
        COMMAND "${NIMB_PATCH_PROGRAM}" --batch --forward --fuzz=0 -p1 -d "${staging}" -i "${patch_file}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patch_file} no longer applies to JUCE in ${JUCE_MODULES_DIR}:\n${output}")
    endif()
endforeach()
# Only changed files are rewritten, so a reconfigure does not rebuild the wrappers.
foreach(relative IN LISTS nimb_juce_patched_files)
    get_filename_component(folder "${NIMB_JUCE_PATCHED_DIR}/${relative}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${staging}/${relative}" "${NIMB_JUCE_PATCHED_DIR}/${relative}" ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${staging}")

# Points the wrapper targets of `plugin` at the patched copies: the VST3
# wrapper finds the patched header first on its include path; the LV2
# wrapper's source is swapped in JUCE's interface target.
function(nimb_use_patched_juce_wrappers plugin)
    target_include_directories(${plugin}_VST3 BEFORE PRIVATE "${NIMB_JUCE_PATCHED_DIR}")

    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    set(wrapper "${NIMB_JUCE_PATCHED_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
    list(TRANSFORM sources REPLACE "^.*/juce_audio_plugin_client_LV2\\.cpp$" "${wrapper}")
    if(NOT "${wrapper}" IN_LIST sources)
        message(FATAL_ERROR "JUCE's LV2 wrapper target no longer lists juce_audio_plugin_client_LV2.cpp")
    endif()
    set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
