/*
 * Drives a NimbPresetList from a Library and mirrors it in a ListBox. refresh rebuilds the entries
 * and refilters. filter runs the list's filter and then selectRow pushes the list's chosen row
 * into the ListBox. User clicks and keys come back through selectedRowsChanged, which the
 * rebuilding flag mutes while selectRow is updating the box. Loading goes through the Library,
 * then calls onLoaded and hides the panel. Favourite changes are saved at once and followed by a
 * refilter.
 */
#include "NimbPresetBrowser.h"

#include "NimbDrawing.h"

namespace
{
// Colours local to this file: the text colours and the outline of the search box, combo box and
// list.
const juce::Colour ivoryText{ 0xfff2eee7 }, hazeText{ 0xffc3cdd4 }, outline{ 0x668a9ca9 };

// The default showError: showMessageBoxAsync returns at once and leaves the box on screen.
void warn (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Veltra Nimb", message);
}
} // namespace

// The Library is held by reference, so it must outlive the browser.
NimbPresetBrowser::NimbPresetBrowser (Library& l, std::function<void()> loaded)
    : showError (warn)
    , library (l)
    , onLoaded (std::move (loaded))
{
    setName ("presetBrowser");
    setOpaque (false);
    setWantsKeyboardFocus (true);

    search.setName ("presetSearch");
    search.setTextToShowWhenEmpty ("Search name, instrument or mood...", juce::Colour (0xffaebdc7));
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x22ffffff));
    search.setColour (juce::TextEditor::textColourId, ivoryText);
    search.setColour (juce::TextEditor::outlineColourId, outline);
    search.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffa8d2cc));
    search.setFont (lyrical (14.0f));
    // Text and placeholder both centred in the box's height.
    search.setJustification (juce::Justification::centredLeft);
    search.setIndents (8, 0);
    search.onTextChange = [this] { filter(); };
    search.onEscapeKey = [this] { setVisible (false); }; // the search box takes Escape before the panel
    search.onReturnKey = [this] { loadSelection(); };
    search.addKeyListener (this); // Up and Down walk the results while typing

    category.setName ("presetCategory");
    // Group i gets ID firstGroup + i, so the list's filter can map an ID back to groupNames()[id -
    // firstGroup].
    category.addItem ("All sounds", NimbPresetList::allSounds);
    const auto groups = NimbPresetList::groupNames();
    for (int i = 0; i < groups.size(); ++i)
        category.addItem (groups[i], NimbPresetList::firstGroup + i);
    category.addItem ("User presets", NimbPresetList::userPresets);
    // dontSendNotification keeps onChange, and so filter, from running while the browser is still
    // being built.
    category.setSelectedId (NimbPresetList::allSounds, juce::dontSendNotification);
    category.setColour (juce::ComboBox::textColourId, ivoryText);
    category.setColour (juce::ComboBox::arrowColourId, ivoryText);
    category.setColour (juce::ComboBox::outlineColourId, outline);
    category.onChange = [this] { filter(); };

    favouritesOnly.setName ("favouritesOnly");
    favouritesOnly.setColour (juce::ToggleButton::textColourId, ivoryText);
    favouritesOnly.setColour (juce::ToggleButton::tickColourId, ivoryText);
    favouritesOnly.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xffaebdc7));
    favouritesOnly.onClick = [this] { filter(); };

    close.setName ("closeBrowser");
    close.onClick = [this] { setVisible (false); };
    loadButton.onClick = [this] { loadSelection(); };
    favouriteButton.onClick = [this] { toggleFavourite (presets.selectedRow()); };
    // The three action buttons share the light-surface pill style and its haze and ivory text
    // colours.
    for (auto* b : { &close, &loadButton, &favouriteButton })
    {
        b->getProperties().set ("lightSurface", true);
        b->setColour (juce::TextButton::textColourOffId, hazeText);
        b->setColour (juce::TextButton::textColourOnId, ivoryText);
    }

    results.setName ("presetResults");
    results.setRowHeight (40);
    results.setModel (this);
    // Transparent, so the gradient plate drawn by paint shows through between the rows.
    results.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* c : std::initializer_list<juce::Component*>{ &search, &category, &favouritesOnly, &close, &results,
                                                            &loadButton, &favouriteButton })
        addAndMakeVisible (c);
}

void NimbPresetBrowser::refresh()
{
    // Each opening starts from the loaded preset, or else the first row.
    presets.rebuild (library.recentFiles());
    // Clearing the selection first means filter has no remembered key and falls back to row 0. The
    // loaded preset's row, if shown, then replaces that.
    presets.select (-1);
    filter();
    // Only the filtered rows are searched, and the search text and category are kept between
    // openings. If they hide the loaded preset, the selection stays on row 0, or on none when
    // nothing matches.
    const auto row = presets.loadedRow (library.selectedPreset(), library.currentFile());
    if (row >= 0)
    {
        selectRow (row);
        results.scrollToEnsureRowIsOnscreen (row);
    }
}

void NimbPresetBrowser::filter()
{
    presets.filter (search.getText(), category.getSelectedId(), favouritesOnly.getToggleState(),
                    [this] (const juce::String& key) { return library.isFavourite (key); });
    // The list's filter has already picked the row (the previous key, else 0). This makes the
    // ListBox agree with it.
    selectRow (presets.selectedRow());
}

void NimbPresetBrowser::selectRow (int row)
{
    // selectRow and deselectAllRows can call back into selectedRowsChanged. The flag stops those
    // callbacks from overwriting the list's selection halfway through the update.
    rebuilding = true;
    // select turns any out-of-range row into -1, so selectRow also accepts -1 to clear the
    // selection.
    presets.select (row);
    results.updateContent();
    if (presets.selectedRow() >= 0)
        results.selectRow (presets.selectedRow());
    else
        results.deselectAllRows();
    rebuilding = false;
    updateButtons();
    repaint();
}

void NimbPresetBrowser::updateButtons()
{
    const auto* entry = presets.selection();
    loadButton.setEnabled (entry != nullptr);
    favouriteButton.setEnabled (entry != nullptr);
    // The label follows the selected entry's current favourite state, so it must be refreshed
    // after every toggle.
    favouriteButton.setButtonText (entry != nullptr && library.isFavourite (entry->key) ? "Remove favourite"
                                                                                        : "Add favourite");
}

void NimbPresetBrowser::loadSelection()
{
    const auto* entry = presets.selection();
    if (entry == nullptr)
        return;
    // User entries load by their stored path, factory entries by their preset number.
    const auto result =
        entry->isUser() ? library.loadUser (juce::File (entry->path)) : library.loadFactory (entry->index);
    // On failure the browser stays open and onLoaded is not called.
    if (result.failed())
    {
        showError (result.getErrorMessage());
        return;
    }
    if (onLoaded)
        onLoaded();
    // Repaints the rows so the loaded-preset dot moves to the new entry.
    results.repaint();
    setVisible (false);
}

void NimbPresetBrowser::savePreferences()
{
    const auto result = library.saveFavourites();
    if (result.failed())
        showError (result.getErrorMessage());
}

void NimbPresetBrowser::toggleFavourite (int row)
{
    // The favourite button passes selectedRow(), which is -1 when nothing is selected, so this
    // check is what stops it.
    if (row < 0 || row >= (int) presets.shown().size())
        return;
    library.toggleFavourite (presets.shown()[(size_t) row].key);
    savePreferences();
    // Refiltering drops the row if "Favourites" is on and it stopped being one. Otherwise filter
    // keeps the selection by its key.
    filter();
}

int NimbPresetBrowser::getNumRows()
{
    return (int) presets.shown().size();
}

void NimbPresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    // The list can shrink between a row count being given and a paint, so out-of-range rows draw
    // nothing.
    if (row < 0 || row >= getNumRows())
        return;
    const auto& e = presets.shown()[(size_t) row];
    if (selected)
        g.fillAll (juce::Colour (0x335c788c));

    juce::Path star;
    // A five-point star centred at x 20.5 with radii 3 and 6.5, so it spans x 14 to 27, inside the
    // click zone tested in listBoxItemClicked.
    star.addStar ({ 20.5f, (float) h / 2.0f }, 5, 3.0f, 6.5f, 0.0f);
    g.setColour (juce::Colour (0xffe7d1b5));
    // The outline is always drawn and the fill only for favourites, so a hollow star means "not a
    // favourite".
    if (library.isFavourite (e.key))
        g.fillPath (star);
    g.strokePath (star, juce::PathStrokeType (1.0f));

    g.setColour (ivoryText);
    g.setFont (lyrical (15.0f));
    // Name line: from x 43 with width w - 78, which stops short of the loaded dot drawn at w - 22.
    g.drawText (e.name, 43, 2, w - 78, 21, juce::Justification::centredLeft, true);

    if (presets.isLoaded (e, library.selectedPreset(), library.currentFile()))
    {
        g.setColour (juce::Colour (0xffe7d1b5));
        g.fillEllipse ((float) w - 22.0f, 12.0f, 6.0f, 6.0f);
    }

    g.setColour (hazeText);
    g.setFont (lyrical (12.0f));
    // Category line below the name, at y 21 to 38 of the 40-pixel row.
    g.drawText (e.category, 43, 21, w - 52, 17, juce::Justification::centredLeft, true);
}

void NimbPresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // A click at x 35 or less toggles the favourite. Other clicks only select, through the
    // ListBox's own handling.
    if (e.x <= 35) // the star
        toggleFavourite (row);
}

// Loads whatever the first click of the double-click has selected, so the row argument is not
// needed.
void NimbPresetBrowser::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    loadSelection();
}

void NimbPresetBrowser::selectedRowsChanged (int lastRowSelected)
{
    // Ignores the echoes of selectRow's own updates; only real user changes reach the list.
    if (rebuilding)
        return;
    presets.select (lastRowSelected);
    updateButtons();
    repaint();
}

void NimbPresetBrowser::returnKeyPressed (int)
{
    loadSelection();
}

juce::String NimbPresetBrowser::title() const
{
    return "PRESETS  /  " + juce::String ((int) presets.shown().size()) + " sounds";
}

void NimbPresetBrowser::paint (juce::Graphics& g)
{
    // Same plate geometry as NimbOverlay::paintPlate (bounds shrunk by 1, radius 16), with this
    // panel's own colours.
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto plate = getLocalBounds().toFloat().reduced (1.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xdf080e14), 0.0f, juce::Colour (0xe0121c25), h));
    g.fillRoundedRectangle (plate, 16.0f);
    g.setColour (juce::Colour (0x559baab4));
    g.drawRoundedRectangle (plate, 16.0f, 1.0f);

    g.setColour (ivoryText);
    g.setFont (lyrical (15.0f));
    g.drawText (title(), 18, 12, 350, 26, juce::Justification::centredLeft, true);

    // The description box runs from h - 94 to h - 44, between the list's bottom at h - 102 and the
    // buttons at h - 36.
    if (const auto* entry = presets.selection())
    {
        g.setColour (juce::Colour (0xffd7dfe4));
        g.setFont (lyrical (13.0f));
        g.drawFittedText (entry->description,
                          juce::Rectangle<float> (22.0f, h - 94.0f, w - 44.0f, 50.0f).toNearestInt(),
                          juce::Justification::topLeft, 3, 1.0f);
    }
    else
    {
        // Normally reached only when no rows match, since filter selects row 0 whenever any row is
        // shown.
        g.setColour (hazeText);
        g.setFont (lyrical (14.0f));
        g.drawText ("No sounds match. Try another search.", juce::Rectangle<float> (18.0f, h - 94.0f, w - 36.0f, 40.0f),
                    juce::Justification::centred, true);
    }
}

void NimbPresetBrowser::resized()
{
    const auto w = getWidth(), h = getHeight();
    search.setBounds (18, 47, w - 36, 28);
    category.setBounds (18, 83, 252, 28);
    favouritesOnly.setBounds (288, 83, 176, 28);
    close.setBounds (w - 87, 12, 69, 26);
    // The list starts at y 120 and ends at h - 102, leaving room below for the description and the
    // buttons.
    results.setBounds (18, 120, w - 36, h - 222);
    loadButton.setBounds (18, h - 36, 260, 27);
    favouriteButton.setBounds (291, h - 36, 279, 27);
}

void NimbPresetBrowser::focusSearch()
{
    // Focus is only requested when the search box is on screen; a hidden component cannot take it.
    if (search.isShowing())
        search.grabKeyboardFocus();
}

bool NimbPresetBrowser::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Only Down (+1) and Up (-1) are handled. Every other key returns false and goes on to the
    // search box.
    const auto step = key == juce::KeyPress::downKey ? 1 : (key == juce::KeyPress::upKey ? -1 : 0);
    const auto rows = (int) presets.shown().size();
    if (step == 0 || rows == 0)
        return false;
    // jlimit clamps to the shown rows. With no selection (-1), Down gives 0 and Up gives -2,
    // clamped to 0. On the last row, Down stays there.
    const auto row = juce::jlimit (0, rows - 1, presets.selectedRow() + step);
    selectRow (row);
    results.scrollToEnsureRowIsOnscreen (row);
    return true;
}

bool NimbPresetBrowser::keyPressed (const juce::KeyPress& key)
{
    // Used when the panel itself has the focus; the search box handles its own Escape through
    // onEscapeKey.
    if (key == juce::KeyPress::escapeKey)
    {
        setVisible (false);
        return true;
    }
    return false;
}
