#include "editor/NimbPresetBrowser.h"
#include "state/NimbFactoryPresets.h"
#include "state/NimbLibraryPreferences.h"

#include <gtest/gtest.h>

namespace
{
/** The processor's side of the browser, recorded. */
struct FakeLibrary : NimbPresetBrowser::Library
{
    // Recent paths become user rows after the factory rows. Favourite keys have the form
    // "factory:<index>" or "user:<path>", as the browser builds them.
    juce::StringArray recent, favourites;
    // -1 stands for "no factory preset loaded", and makes refresh fall back to matching current
    // against the recent files.
    int selected = -1;
    juce::String current;
    // Both load methods return this, so a test can make the next load fail.
    juce::Result loadResult = juce::Result::ok();
    int saves = 0;
    // A log of load requests in call order, each written as "factory:<index>" or "user:<full
    // path>".
    juce::StringArray loads;

    juce::StringArray recentFiles() const override { return recent; }
    int selectedPreset() const override { return selected; }
    juce::String currentFile() const override { return current; }
    juce::Result loadFactory (int index) override
    {
        loads.add ("factory:" + juce::String (index));
        return loadResult;
    }
    juce::Result loadUser (const juce::File& file) override
    {
        loads.add ("user:" + file.getFullPathName());
        return loadResult;
    }
    bool isFavourite (const juce::String& key) const override { return favourites.contains (key); }
    void toggleFavourite (const juce::String& key) override
    {
        // Adds the key if it is absent and removes it if present, so two toggles restore the
        // original set.
        if (favourites.contains (key))
            favourites.removeString (key);
        else
            favourites.add (key);
    }
    // Only counts calls and always succeeds; the tests check one save per toggle.
    juce::Result saveFavourites() override
    {
        ++saves;
        return juce::Result::ok();
    }
};

struct BrowserFixture : ::testing::Test
{
    FakeLibrary library;
    int loadedCalls = 0;
    juce::StringArray errors;
    // Declared after library and loadedCalls so both exist before the browser is built, since
    // members are initialised in declaration order. The lambda counts successful loads.
    NimbPresetBrowser browser{ library, [this] { ++loadedCalls; } };

    BrowserFixture()
    {
        // Messages are collected here rather than shown, so a test can compare them.
        browser.showError = [this] (const juce::String& m) { errors.add (m); };
        // 588×542 is the size the editor gives its presetBrowser child.
        browser.setSize (588, 542);
        browser.setVisible (true);
    }
    // Returns nullptr both when no child has the name and when that child is of another type.
    template <typename T> T* child (const juce::String& name)
    {
        for (auto* c : browser.getChildren())
            if (c->getName() == name)
                return dynamic_cast<T*> (c);
        return nullptr;
    }
    // Looks buttons up by their text, because the favourite button's text changes between "Add
    // favourite" and "Remove favourite" with the selection.
    juce::Button* button (const juce::String& text)
    {
        for (auto* c : browser.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }
    void search (const juce::String& text)
    {
        auto* box = child<juce::TextEditor> ("presetSearch");
        box->setText (text, false);
        // setText with false sends no change message, so the handler is called by hand.
        box->onTextChange(); // what typing does, without waiting for the message loop
    }
    const NimbPresetList& list() { return browser.list(); }
};

// Collects the factory indices, among the 30, whose familyIndex equals family. The search test
// treats family 2 as the group whose categories contain "Deep".
std::set<int> familyMembers (int family)
{
    std::set<int> members;
    for (int n = 0; n < 30; ++n)
        if (nimbFactoryPresets()[(size_t) n].familyIndex == family)
            members.insert (n);
    return members;
}
} // namespace

TEST_F (BrowserFixture, ThirtyFactorySoundsThenRecentFiles)
{
    browser.refresh();
    // The title counts only the factory sounds, even when recent files are added.
    EXPECT_EQ (browser.title(), "PRESETS  /  30 sounds");
    EXPECT_EQ (list().shown().front().name, "Moonlit Keys"); // menu order starts with Piano
    EXPECT_EQ (list().shown().front().category, "Piano / Soft / Airy");
    // Rows are in menu order, not index order: row 0 is factory index 3.
    EXPECT_EQ (list().shown().front().key, "factory:3");
    EXPECT_EQ (list().selectedRow(), 0);

    // Two recent files make 32 rows, with the user rows at 30 and 31 in the given order. Each is
    // named from its file name without extension.
    library.recent = { "/presets/Night.nimbpreset", "/presets/Day.nimbpreset" };
    browser.refresh();
    ASSERT_EQ (list().shown().size(), 32u);
    const auto& night = list().shown()[30];
    EXPECT_EQ (night.name, "Night");
    EXPECT_EQ (night.category, "User presets / Saved sound");
    EXPECT_EQ (night.key, "user:/presets/Night.nimbpreset");
}

TEST_F (BrowserFixture, UserCategoryWithoutRecentFilesIsEmpty)
{
    browser.refresh();
    auto* category = child<juce::ComboBox> ("presetCategory");
    ASSERT_NE (category, nullptr);
    // Category ids: userPresets selects the recent files, and firstGroup + n selects factory group
    // n.
    category->setSelectedId (NimbPresetList::userPresets, juce::sendNotificationSync);
    EXPECT_TRUE (list().shown().empty());
    EXPECT_EQ (list().selection(), nullptr);
    // With no rows there is no selection, so nothing can be loaded.
    EXPECT_FALSE (button ("Load selected")->isEnabled());

    // The Electric Piano group holds two entries.
    category->setSelectedId (NimbPresetList::firstGroup + 1, juce::sendNotificationSync); // Electric Piano
    EXPECT_EQ (list().shown().size(), 2u);
}

// "deep" is in no Abyss name but in every Abyss category ("Dark / Deep");
// capitals find the Piano group all the same.
TEST_F (BrowserFixture, SearchCoversNameCategoryAndDescriptionIgnoringCase)
{
    browser.refresh();
    search ("deep");
    std::set<int> found;
    for (const auto& e : list().shown())
    {
        found.insert (e.index);
        EXPECT_TRUE ((e.name + " " + e.category + " " + e.description).containsIgnoreCase ("deep"));
    }
    for (auto n : familyMembers (2))
        EXPECT_TRUE (found.count (n) == 1) << n;

    // Surrounding spaces and capitals are ignored. The six indices are the members of Piano and
    // Electric Piano.
    search ("  PIANO ");
    std::set<int> piano;
    for (const auto& e : list().shown())
        piano.insert (e.index);
    for (auto n : { 3, 10, 21, 27, 13, 18 }) // Piano and Electric Piano
        EXPECT_TRUE (piano.count (n) == 1) << n;
}

TEST_F (BrowserFixture, FavouritesOnlyWithoutFavouritesDisablesBothButtons)
{
    browser.refresh();
    auto* favourites = child<juce::ToggleButton> ("favouritesOnly");
    ASSERT_NE (favourites, nullptr);
    favourites->setToggleState (true, juce::sendNotificationSync);
    favourites->onClick();
    // With no favourites the filter leaves no rows, so there is nothing to load or mark.
    EXPECT_TRUE (list().shown().empty());
    EXPECT_FALSE (button ("Load selected")->isEnabled());
    EXPECT_FALSE (button ("Add favourite")->isEnabled());
}

// Filtering keeps the selected entry when it stays, else selects row 0.
TEST_F (BrowserFixture, FilteringKeepsOrReplacesTheSelection)
{
    browser.refresh();
    auto& results = *child<juce::ListBox> ("presetResults");
    results.selectRow (5); // Electric Piano's second, "Tidal Signal"
    ASSERT_EQ (list().selection()->name, "Tidal Signal");
    // Tidal Signal's category matches this search, so the selection stays on it.
    search ("Pulse / Moving");
    EXPECT_EQ (list().selection()->name, "Tidal Signal");
    // The selected entry drops out of the results, so row 0 becomes the selection.
    search ("Abyss");
    ASSERT_NE (list().selection(), nullptr);
    EXPECT_EQ (list().selectedRow(), 0);
}

// Clicking a star toggles that row's favourite, writes the library file and
// shows it at once; the button follows the selected entry.
TEST_F (BrowserFixture, StarsToggleFavouritesAndSave)
{
    browser.refresh();
    // Takes a shown-row index, and each toggle saves exactly once.
    browser.toggleFavourite (2);
    EXPECT_TRUE (library.isFavourite (list().shown()[2].key));
    EXPECT_EQ (library.saves, 1);

    child<juce::ListBox> ("presetResults")->selectRow (2);
    // Once a favourite row is selected, the button offers removal.
    EXPECT_TRUE (button ("Remove favourite") != nullptr);
    button ("Remove favourite")->onClick();
    EXPECT_FALSE (library.isFavourite (list().shown()[2].key));
    EXPECT_EQ (library.saves, 2);
    EXPECT_TRUE (button ("Add favourite") != nullptr);
}

TEST_F (BrowserFixture, RefreshSelectsTheLoadedPreset)
{
    // A loaded factory index selects its row wherever that row falls in menu order.
    library.selected = 21;
    browser.refresh();
    EXPECT_EQ (list().selection()->index, 21);

    library.selected = -1;
    library.recent = { "/a.nimbpreset", "/b.nimbpreset" };
    // With no factory preset loaded, the current file is matched by path against the recent rows.
    library.current = "/b.nimbpreset";
    browser.refresh();
    EXPECT_EQ (list().selection()->path, "/b.nimbpreset");

    library.current = "/elsewhere.nimbpreset"; // not among the recent files
    browser.refresh();
    // A current file that matches no row gives row 0.
    EXPECT_EQ (list().selectedRow(), 0);
}

// A failed load reports its message and leaves the browser open; a good one
// refreshes the editor and closes it.
TEST_F (BrowserFixture, LoadingReportsFailuresAndClosesOnSuccess)
{
    library.recent = { "/gone.nimbpreset" };
    browser.refresh();
    // Row 30 is the single recent file, following the 30 factory rows.
    child<juce::ListBox> ("presetResults")->selectRow (30);
    library.loadResult = juce::Result::fail ("This is not a supported Veltra Nimb preset.");
    // Return on a row loads it, the same as the Load button.
    browser.returnKeyPressed (30);
    EXPECT_EQ (library.loads, juce::StringArray ("user:/gone.nimbpreset"));
    EXPECT_EQ (errors, juce::StringArray ("This is not a supported Veltra Nimb preset."));
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (loadedCalls, 0);

    library.loadResult = juce::Result::ok();
    child<juce::ListBox> ("presetResults")->selectRow (0);
    button ("Load selected")->onClick();
    // Row 0 is factory index 3. A successful load calls the callback once and hides the browser.
    EXPECT_EQ (library.loads[1], "factory:3");
    EXPECT_EQ (loadedCalls, 1);
    EXPECT_FALSE (browser.isVisible());

    browser.setVisible (true);
    // Escape hides the browser and reports that it was handled; other keys are not consumed.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress ('a')));
}

#include "NimbEditorTestHelpers.h"

// The browser and the preset bar on the real processor.
TEST (NimbEditorPresets, MenuStepsAndBrowserUseTheProcessor)
{
    NimbProcessor p;
    NimbEditor editor (p);
    auto* menu = findChild<juce::Button> (editor, "presetMenu");
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->getButtonText().startsWith ("Unsaved preset"));

    // With nothing loaded, "next" takes the first entry in menu order.
    click (editor, "nextPreset"); // nothing loaded: the first entry in menu order
    EXPECT_TRUE (menu->getButtonText().startsWith ("Moonlit Keys"));
    EXPECT_TRUE (menu->getTooltip().startsWith ("Piano / Moonlit Keys. Starting point; adjust to your recording."));
    // Stepping back from the first entry wraps to the last, which is factory index 2.
    click (editor, "previousPreset"); // wraps around to the last, "Abyss"
    EXPECT_TRUE (menu->getButtonText().startsWith ("Abyss")) << menu->getButtonText();
    EXPECT_EQ (p.selectedPreset(), 2);

    auto* browser = findChild<NimbPresetBrowser> (editor, "presetBrowser");
    ASSERT_NE (browser, nullptr);
    // The preset menu button toggles the browser; opening it selects the loaded preset's row.
    click (editor, "presetMenu");
    EXPECT_TRUE (browser->isVisible());
    ASSERT_NE (browser->list().selection(), nullptr);
    EXPECT_EQ (browser->list().selection()->index, 2); // the loaded preset is selected

    juce::StringArray warnings;
    // Replaces the warning dialog so the message can be counted.
    editor.warningHandler = [&warnings] (const juce::String& m) { warnings.add (m); };
    // Adds a file that does not exist to the recent list, where it appears as row 30 after
    // refresh.
    p.rememberPreset (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Gone.nimbpreset"));
    browser->refresh();
    auto* results = findChild<juce::ListBox> (*browser, "presetResults");
    results->selectRow (30);
    browser->loadSelection(); // a recent file that is gone: reported, browser stays open
    EXPECT_EQ (warnings.size(), 1);
    EXPECT_TRUE (browser->isVisible());
    // loadedRow (2, {}) finds factory 2's row, given no user file, so the toggle below acts on it.
    results->selectRow (browser->list().loadedRow (2, {}));

    browser->toggleFavourite (browser->list().selectedRow());
    EXPECT_TRUE (p.isFavourite ("factory:2"));
    // The toggle is written through to the library-preferences file.
    EXPECT_TRUE (NimbLibraryPreferences::file().loadFileAsString().contains ("factory:2"));
    click (editor, "presetMenu");
    EXPECT_FALSE (browser->isVisible());
}

// The Load/Save dialogs' answers, without the native dialog.
TEST (NimbEditorPresets, DialogAnswersSaveAndLoadUserPresets)
{
    NimbProcessor p;
    NimbEditor editor (p);
    auto* menu = findChild<juce::Button> (editor, "presetMenu");
    const juce::TemporaryFile first ("First.nimbpreset"), second ("Second.nimbpreset");

    // An empty file is the cancelled-dialog answer, and leaves the menu text unchanged.
    editor.finishPresetDialog (true, juce::File()); // cancelled: nothing happens
    EXPECT_TRUE (menu->getButtonText().startsWith ("Unsaved preset"));

    // true means save. After two saves the second file is the current preset.
    editor.finishPresetDialog (true, first.getFile());
    editor.finishPresetDialog (true, second.getFile());
    EXPECT_TRUE (menu->getButtonText().startsWith (second.getFile().getFileNameWithoutExtension()));
    EXPECT_TRUE (menu->getTooltip().startsWith ("User preset. * indicates unsaved changes."));

    juce::StringArray warnings;
    editor.warningHandler = [&warnings] (const juce::String& m) { warnings.add (m); };
    const auto missing = first.getFile().getSiblingFile ("Missing.nimbpreset");
    // false means load. A missing file fails with the unsupported-preset message and keeps the
    // current preset.
    editor.finishPresetDialog (false, missing); // a failure is shown, the preset stays
    EXPECT_EQ (warnings, juce::StringArray ("This is not a supported Veltra Nimb preset."));
    EXPECT_TRUE (menu->getButtonText().startsWith (second.getFile().getFileNameWithoutExtension()));

    // A successful load makes the file current and moves it to the top of the recent list.
    editor.finishPresetDialog (false, first.getFile()); // the dialog's load moves it to the top
    EXPECT_EQ (p.currentPresetFile(), first.getFile().getFullPathName());
    EXPECT_EQ (p.recentPresetFiles()[0], first.getFile().getFullPathName());
    EXPECT_TRUE (menu->getButtonText().startsWith (first.getFile().getFileNameWithoutExtension()));
}
