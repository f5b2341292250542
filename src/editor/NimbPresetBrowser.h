#pragma once

#include "NimbPresetList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset browser overlay: a searchable, filterable list of the factory
    presets and the recent user files, with favourite stars, a marker on the
    loaded preset, the selected preset's description and buttons to load it
    and to add or remove it as a favourite. */
class NimbPresetBrowser : public juce::Component, public juce::ListBoxModel, private juce::KeyListener
{
public:
    using Entry = NimbPresetList::Entry;

    /** What the browser asks of the processor. Kept this narrow so the
        browser can be driven by a test double. */
    struct Library
    {
        virtual ~Library() = default;
        virtual juce::StringArray recentFiles() const = 0;
        virtual int selectedPreset() const = 0;
        virtual juce::String currentFile() const = 0;
        virtual juce::Result loadFactory (int index) = 0;
        /** Loads without reordering the recent files. */
        virtual juce::Result loadUser (const juce::File& file) = 0;
        virtual bool isFavourite (const juce::String& key) const = 0;
        virtual void toggleFavourite (const juce::String& key) = 0;
        virtual juce::Result saveFavourites() = 0;
    };

    NimbPresetBrowser (Library& library, std::function<void()> onLoaded);

    void refresh();
    /** Puts the keyboard into the search box: typing searches at once, Up
        and Down walk the results, Return loads, Escape closes. */
    void focusSearch();
    void filter();
    void updateButtons();
    void loadSelection();
    void savePreferences();
    /** Flips the favourite of a shown row, saves the library and refilters. */
    void toggleFavourite (int row);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    const NimbPresetList& list() const noexcept { return presets; }
    /** The title line: "PRESETS  /  30 sounds". */
    juce::String title() const;

    /** Shows a failure; an asynchronous warning box unless a test replaces it. */
    std::function<void (const juce::String&)> showError;

private:
    void selectRow (int row);
    /** The search box's Up and Down keys. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    Library& library;
    std::function<void()> onLoaded;
    NimbPresetList presets;

    juce::TextEditor search;
    juce::ComboBox category;
    juce::ToggleButton favouritesOnly{ "Favourites" };
    juce::TextButton close{ "Close" }, loadButton{ "Load selected" }, favouriteButton{ "Add favourite" };
    juce::ListBox results;
    bool rebuilding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbPresetBrowser)
};
