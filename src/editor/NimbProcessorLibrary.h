/*
 * Adapts the processor to the preset browser's Library interface: each override forwards to a
 * single processor call, so the browser can list, load and mark presets without knowing the
 * processor type. It keeps no state besides that reference.
 */
#pragma once

#include "../plugin/NimbProcessor.h"
#include "NimbPresetBrowser.h"

/** The preset browser's view of the processor: its recent files, loaded
    preset, loading operations and favourites. */
class NimbProcessorLibrary : public NimbPresetBrowser::Library
{
public:
    explicit NimbProcessorLibrary (NimbProcessor& p)
        : processor (p)
    {
    }

    juce::StringArray recentFiles() const override { return processor.recentPresetFiles(); }
    int selectedPreset() const override { return processor.selectedPreset(); }
    juce::String currentFile() const override { return processor.currentPresetFile(); }
    juce::Result loadFactory (int index) override
    {
        processor.preset (index);
        return juce::Result::ok();
    }
    juce::Result loadUser (const juce::File& file) override { return processor.loadPreset (file, false); }
    bool isFavourite (const juce::String& key) const override { return processor.isFavourite (key); }
    void toggleFavourite (const juce::String& key) override { processor.toggleFavourite (key); }
    juce::Result saveFavourites() override { return processor.saveLibraryPreferences(); }

private:
    /* Not owned; the processor must outlive this object, since every call goes through this
       reference. */
    NimbProcessor& processor;
};
