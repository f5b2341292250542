# JUCE 7.0.5's format wrappers and Linux window, patched where they misbehave
# in real hosts or cost more than they must (docs/juce-patches.md says what
# each patch changes and why). The installed JUCE is never touched: the files
# a patch changes are copied into the build tree at configure time and patched
# there. A patch that no longer applies exactly (no fuzz) stops the configure.
set(NIMB_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(nimb_juce_patches
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-process-without-copy.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-lv2-values-and-metadata.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce-linux-vblank-only-when-painting.patch")
set(nimb_juce_patched_files
    juce_audio_processors/format_types/juce_VST3Common.h
    juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp
    juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    juce_gui_basics/juce_gui_basics.cpp
    juce_gui_basics/native/juce_linux_Windowing.cpp)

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
# The GUI module's copy takes the patched window from its own folder and
# everything else from JUCE's.
set(gui_module "${staging}/juce_gui_basics/juce_gui_basics.cpp")
file(READ "${gui_module}" text)
string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${JUCE_MODULES_DIR}/juce_gui_basics/\\1\"" text "${text}")
foreach(kept IN ITEMS native/juce_linux_Windowing.cpp juce_core/)
    string(REPLACE "${JUCE_MODULES_DIR}/juce_gui_basics/${kept}" "${kept}" text "${text}")
endforeach()
file(WRITE "${gui_module}" "${text}")
# Only changed files are rewritten, so a reconfigure does not rebuild the wrappers.
foreach(relative IN LISTS nimb_juce_patched_files)
    get_filename_component(folder "${NIMB_JUCE_PATCHED_DIR}/${relative}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${staging}/${relative}" "${NIMB_JUCE_PATCHED_DIR}/${relative}" ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${staging}")

# Swaps `file_name` (a source of JUCE's interface target `module`) for its
# patched copy in `relative_folder`.
function(nimb_swap_juce_source module relative_folder file_name)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(patched "${NIMB_JUCE_PATCHED_DIR}/${relative_folder}/${file_name}")
    string(REPLACE "." "\\." pattern "${file_name}")
    list(TRANSFORM sources REPLACE "^.*/${pattern}$" "${patched}")
    if(NOT "${patched}" IN_LIST sources)
        message(FATAL_ERROR "JUCE's ${module} target no longer lists ${file_name}")
    endif()
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()

# Points the targets of `plugin` at the patched copies: the VST3 wrapper
# finds the patched header first on its include path; the LV2 wrapper's
# source is swapped in JUCE's interface target. The GUI module's is swapped
# for every target that uses it.
function(nimb_use_patched_juce_wrappers plugin)
    target_include_directories(${plugin}_VST3 BEFORE PRIVATE "${NIMB_JUCE_PATCHED_DIR}")
    nimb_swap_juce_source(juce_audio_plugin_client_LV2 juce_audio_plugin_client juce_audio_plugin_client_LV2.cpp)
endfunction()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    nimb_swap_juce_source(juce_gui_basics juce_gui_basics juce_gui_basics.cpp)
endif()
