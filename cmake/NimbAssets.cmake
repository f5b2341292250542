# The editor's artwork and fonts, compiled into the plug-in as binary data so
# the window looks the same on a machine without any of these fonts installed.
# The generated header is NimbBinaryData.h, namespace NimbBinary.
juce_add_binary_data(NimbAssets
    HEADER_NAME NimbBinaryData.h
    NAMESPACE NimbBinary
    SOURCES
        ${CMAKE_SOURCE_DIR}/assets/Cloud-Lake-Base.png
        ${CMAKE_SOURCE_DIR}/assets/fonts/Lato-Regular.ttf
        ${CMAKE_SOURCE_DIR}/assets/fonts/Lato-Bold.ttf
        ${CMAKE_SOURCE_DIR}/assets/fonts/GFSDidot.otf
        ${CMAKE_SOURCE_DIR}/assets/fonts/NimbCJK-TC-Subset.otf)

# Position-independent so the plug-in bundles (shared objects) can link it.
set_target_properties(NimbAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(Nimb PRIVATE NimbAssets)
