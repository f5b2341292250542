#include "NimbEditorTestHelpers.h"
#include "NimbMessagePump.h"
#include "helpers/NimbTempFolder.h"
#include "helpers/NimbTestHost.h"

#include <optional>

// The editor in a real window on the (virtual) desktop, driven as a user
// drives it: mouse clicks and key presses delivered through the window's
// peer, the file dialogs and message boxes as real windows.
namespace
{
/** Delivers what is waiting in the message queue (text boxes report
    changes and Return through it). */
void deliverMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** A press and release of the left button on `target` at `point` (its own
    coordinates; its centre by default). */
void clickOn (juce::Component& target, std::optional<juce::Point<int>> point = {}, juce::ModifierKeys extra = {})
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr) << target.getName();
    const auto local = point.value_or (target.getLocalBounds().getCentre());
    const auto at = peer->globalToLocal (target.localPointToGlobal (local).toFloat());
    const auto time = juce::Time::currentTimeMillis();
    const auto down = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, down, 1.0f, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, extra, 1.0f, 0.0f, time + 10);
    deliverMessages();
}

void type (juce::Component& window, const juce::KeyPress& key)
{
    window.getPeer()->handleKeyPress (key);
    deliverMessages();
}

void typeText (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        type (window, juce::KeyPress ((int) c, {}, c));
}

template <typename Type> Type* findDescendant (juce::Component& parent, std::function<bool (Type&)> match = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && (!match || match (*typed)))
            return typed;
        if (auto* found = findDescendant<Type> (*child, match))
            return found;
    }
    return nullptr;
}

/** The windows of a type on the desktop now. */
template <typename Type> std::vector<Type*> desktopWindows()
{
    std::vector<Type*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* typed = dynamic_cast<Type*> (desktop.getComponent (i)))
            found.push_back (typed);
    return found;
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    return nimbPumpMessagesUntil (done, timeoutMs);
}

/** The first message box to appear on the desktop, or null after `timeoutMs`. */
juce::AlertWindow* waitForMessageBox (int timeoutMs)
{
    juce::AlertWindow* box = nullptr;
    pumpUntil (
        [&box]
        {
            const auto boxes = desktopWindows<juce::AlertWindow>();
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        },
        timeoutMs);
    return box;
}

struct DesktopEditor
{
    NimbProcessor processor;
    std::unique_ptr<NimbEditor> editor;
    juce::StringArray warnings;

    DesktopEditor()
    {
        processor.prepareToPlay (48000.0, 512);
        open();
    }
    ~DesktopEditor()
    {
        editor.reset();
        pumpUntil ([] { return false; }, 50); // let the window go
    }
    void open()
    {
        editor = std::make_unique<NimbEditor> (processor);
        editor->warningHandler = [this] (const juce::String& m) { warnings.add (m); };
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpUntil ([] { return false; }, 100); // mapped and painted once
    }
    juce::Component& child (const juce::String& name)
    {
        auto* c = findChild (*editor, name);
        EXPECT_NE (c, nullptr) << name;
        return *c;
    }
};
} // namespace

// Keys reach the browser through the window. Opening it puts the keyboard in
// the search box: typing filters, Down walks the results and Return loads;
// a clicked row loads with Return too; Escape closes without loading.
TEST (NimbEditorDesktop, BrowserByMouseAndKeys)
{
    DesktopEditor d;
    auto& browser = *findChild<NimbPresetBrowser> (*d.editor, "presetBrowser");
    auto& list = browser.list();
    clickOn (d.child ("presetMenu"));
    ASSERT_TRUE (browser.isVisible());

    typeText (*d.editor, "deep");
    EXPECT_EQ (findChild<juce::TextEditor> (browser, "presetSearch")->getText(), "deep");
    ASSERT_GE (list.shown().size(), 2u);
    EXPECT_LT (list.shown().size(), 30u);
    EXPECT_EQ (list.selectedRow(), 0);
    type (*d.editor, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (list.selectedRow(), 1);
    const auto second = list.selection()->index;
    type (*d.editor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (d.processor.selectedPreset(), second);

    clickOn (d.child ("presetMenu"));
    ASSERT_TRUE (browser.isVisible());
    auto* results = findChild<juce::ListBox> (browser, "presetResults");
    ASSERT_NE (results, nullptr);
    const auto row = list.selectedRow() == 0 ? 1 : 0; // the loaded preset is selected on opening
    clickOn (*results, results->getRowPosition (row, true).getCentre());
    ASSERT_EQ (list.selectedRow(), row);
    const auto clicked = list.selection()->index;
    type (*d.editor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (d.processor.selectedPreset(), clicked);

    clickOn (d.child ("presetMenu"));
    ASSERT_TRUE (browser.isVisible());
    type (*d.editor, juce::KeyPress (juce::KeyPress::downKey));
    type (*d.editor, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (d.processor.selectedPreset(), clicked);
    EXPECT_TRUE (d.warnings.isEmpty());
}

namespace
{
/** JUCE's own file dialog; where zenity or kdialog is installed a native
    dialog opens instead, which a test cannot answer. */
bool ownFileDialog()
{
    return !juce::FileChooser::isPlatformDialogAvailable();
}

juce::FileChooserDialogBox* openDialog()
{
    const auto dialogs = desktopWindows<juce::FileChooserDialogBox>();
    return dialogs.size() == 1 ? dialogs.front() : nullptr;
}

/** Picks `file` in the open dialog and presses its action button. */
void answer (juce::FileChooserDialogBox& dialog, const juce::File& file, const juce::String& verb)
{
    auto* files = findDescendant<juce::FileBrowserComponent> (dialog);
    ASSERT_NE (files, nullptr);
    files->setRoot (file.getParentDirectory());
    auto* action = findDescendant<juce::TextButton> (dialog, [&verb] (auto& b) { return b.getButtonText() == verb; });
    ASSERT_NE (action, nullptr) << verb;
    // The folder is listed on a background thread; an existing file can be
    // picked (and Open enabled) once it is in the list.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            files->setFileName (file.getFileName());
            return action->isEnabled();
        }))
        << file.getFullPathName();
    clickOn (*action);
}

void cancel (juce::FileChooserDialogBox& dialog)
{
    auto* button = findDescendant<juce::TextButton> (dialog, [] (auto& b) { return b.getButtonText() == "Cancel"; });
    ASSERT_NE (button, nullptr);
    clickOn (*button);
}

bool dialogClosed()
{
    return pumpUntil ([] { return desktopWindows<juce::FileChooserDialogBox>().empty(); });
}
} // namespace

// Save and Load open one dialog at a time with their titles, default names
// and file types; an answer saves or loads, Cancel changes nothing.
TEST (NimbEditorDesktop, PresetDialogs)
{
    if (!ownFileDialog())
        GTEST_SKIP() << "a native file dialog would open";
    DesktopEditor d;
    NimbTempFolder folder;
    auto& menu = dynamic_cast<juce::Button&> (d.child ("presetMenu"));

    clickOn (d.child ("savePreset"));
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Veltra Nimb preset");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (findDescendant<juce::FileBrowserComponent> (*dialog)->getSelectedFile (0),
               documents.getChildFile ("My Nimb.nimbpreset"));
    d.editor->choosePreset (false); // a second dialog waits for the first
    d.editor->exportFreeze();
    EXPECT_EQ (desktopWindows<juce::FileChooserDialogBox>().size(), 1u);
    answer (*dialog, folder / "Evening.nimbpreset", "Save");
    ASSERT_TRUE (dialogClosed());
    EXPECT_TRUE ((folder / "Evening.nimbpreset").existsAsFile());
    EXPECT_TRUE (menu.getButtonText().startsWith ("Evening"));

    nimbSetParameter (d.processor, "mix", 0.2f);
    clickOn (d.child ("loadPreset"));
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Load Veltra Nimb preset");
    cancel (*dialog);
    ASSERT_TRUE (dialogClosed());
    EXPECT_FLOAT_EQ (d.processor.parameterValue ("mix"), 0.2f);

    clickOn (d.child ("loadPreset")); // the dialog can open again after a cancel
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    answer (*dialog, folder / "Evening.nimbpreset", "Open");
    ASSERT_TRUE (dialogClosed());
    EXPECT_NE (d.processor.parameterValue ("mix"), 0.2f);
    EXPECT_TRUE (d.warnings.isEmpty());
}

// Closing the window while its dialog is open: the late answer finds no
// editor and does nothing.
TEST (NimbEditorDesktop, DialogOutlivingTheWindowIsHarmless)
{
    if (!ownFileDialog())
        GTEST_SKIP() << "a native file dialog would open";
    DesktopEditor d;
    NimbTempFolder folder;
    d.editor->choosePreset (true);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    d.editor.reset();
    if (auto* stillOpen = openDialog()) // the chooser may close with its owner
        answer (*stillOpen, folder / "Late.nimbpreset", "Save");
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE ((folder / "Late.nimbpreset").exists());
}

// Export scene: the dialog's title and default name, "Exporting..." while it
// runs, the result in a "Veltra Nimb" box, and a failure as a warning.
TEST (NimbEditorDesktop, ExportSceneDialogAndResult)
{
    if (!ownFileDialog())
        GTEST_SKIP() << "a native file dialog would open";
    DesktopEditor d;
    NimbTempFolder folder;
    auto& exportButton = dynamic_cast<juce::Button&> (d.child ("exportScene"));
    EXPECT_FALSE (exportButton.isEnabled()); // nothing held yet
    nimbHoldTone (d.processor, 48000.0, 400);
    d.editor->timerCallback();
    ASSERT_TRUE (exportButton.isEnabled());

    clickOn (exportButton);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Export frozen scene");
    EXPECT_EQ (findDescendant<juce::FileBrowserComponent> (*dialog)->getSelectedFile (0).getFileName(),
               "Nimb Scene.wav");
    answer (*dialog, folder / "Scene.wav", "Save");
    ASSERT_TRUE (dialogClosed());
    EXPECT_EQ (exportButton.getButtonText(), "Exporting...");
    EXPECT_FALSE (exportButton.isEnabled());

    auto* box = waitForMessageBox (60000);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Veltra Nimb");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    EXPECT_TRUE (box->getDescription().contains ("Scene exported: 8 seconds held")) << box->getDescription();
    EXPECT_TRUE ((folder / "Scene.wav").existsAsFile());
    EXPECT_EQ (exportButton.getButtonText(), "Export scene");
    EXPECT_TRUE (exportButton.isEnabled());
    box->exitModalState (0);
    pumpUntil ([] { return desktopWindows<juce::AlertWindow>().empty(); });

    d.editor->startExport (juce::File ("/proc/nimb-no-such-place/Scene.wav"));
    ASSERT_TRUE (pumpUntil ([&d] { return !d.warnings.isEmpty(); }, 60000));
    EXPECT_TRUE (desktopWindows<juce::AlertWindow>().empty());
    EXPECT_TRUE (exportButton.isEnabled());
}

// The export belongs to the processor, not the window: a window opened while
// it runs shows "Exporting..." with the button disabled, the result reaches
// whichever window is open when it arrives, and a result that arrives with no
// window open is shown by the next one.
TEST (NimbEditorDesktop, ExportStateOutlivesTheWindow)
{
    NimbTempFolder folder;
    NimbProcessor processor;
    nimbHoldTone (processor, 48000.0, 400);
    juce::StringArray notices;
    auto open = [&processor, &notices]
    {
        auto editor = std::make_unique<NimbEditor> (processor);
        editor->noticeHandler = [&notices] (const juce::String& m) { notices.add (m); };
        editor->warningHandler = [&notices] (const juce::String& m) { notices.add ("warning: " + m); };
        return editor;
    };
    auto exportButton = [] (NimbEditor& e) -> juce::Button& { return *findChild<juce::Button> (e, "exportScene"); };

    auto editor = open();
    editor->startExport (folder / "first.wav");
    editor = open();
    EXPECT_EQ (exportButton (*editor).getButtonText(), "Exporting...");
    EXPECT_FALSE (exportButton (*editor).isEnabled());
    ASSERT_TRUE (pumpUntil ([&notices] { return !notices.isEmpty(); }, 120000));
    EXPECT_TRUE (notices[0].startsWith ("Scene exported")) << notices[0];
    EXPECT_EQ (exportButton (*editor).getButtonText(), "Export scene");
    EXPECT_TRUE (exportButton (*editor).isEnabled());

    editor->startExport (folder / "second.wav");
    editor.reset();
    ASSERT_TRUE (pumpUntil ([&processor] { return !processor.exportRunning(); }, 120000));
    EXPECT_TRUE ((folder / "second.wav").existsAsFile());
    editor = std::make_unique<NimbEditor> (processor); // shows what it finds at once
    auto* box = waitForMessageBox (5000);
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getDescription().contains ("Scene exported")) << box->getDescription();
    box->exitModalState (0);
    pumpUntil ([] { return desktopWindows<juce::AlertWindow>().empty(); });
    EXPECT_FALSE (processor.takeExportResult().has_value()) << "shown once";
    EXPECT_EQ (notices.size(), 1);
}
