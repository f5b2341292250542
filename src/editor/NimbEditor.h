#pragma once

#include "../plugin/NimbProcessor.h"
#include "NimbAboutPanel.h"
#include "NimbActivity.h"
#include "NimbBackdrop.h"
#include "NimbHelpPanel.h"
#include "NimbLook.h"
#include "NimbPresetMenuButton.h"
#include "NimbProcessorLibrary.h"
#include "NimbStereoMeter.h"
#include "NimbTicker.h"
#include "NimbViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The plug-in window: a 1120 x 760 design canvas over a scenic picture,
    scaled as a whole by the interface scale (85, 100, 125 or 150 %). Every
    control is attached to a parameter or calls a processor operation; a 30 Hz
    timer pulls everything else from the processor. Children are found by
    their component names (usually the parameter ID). */
class NimbEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int canvasWidth = NimbBackdrop::canvasWidth;
    static constexpr int canvasHeight = NimbBackdrop::canvasHeight;

    explicit NimbEditor (NimbProcessor& processor);
    ~NimbEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** One tick of the 30 Hz timer: takes the meters' peaks, then reads the
        processor's published numbers and updates only what they changed. */
    void timerCallback();
    /** Brings every display up to date whether or not its numbers changed
        (after the user's own actions, which may change names and lists). */
    void refresh();
    /** The timer's rate now: full while anything moves, slower at rest. */
    int tickRateHz() const noexcept { return ticker.rateHz(); }
    static constexpr int fullRateHz = 30, restingRateHz = 10;

    /** Clamps the scale to 0.85..1.5, stores it here and in the processor,
        and resizes the window to the scaled canvas. */
    void setInterfaceScale (float scale);
    float getInterfaceScale() const noexcept { return interfaceScale; }

    /** Shows a failure the user must see: an asynchronous warning box titled
        "Veltra Nimb", or `warningHandler` when one is set (tests). */
    void showWarning (const juce::String& message);
    std::function<void (const juce::String&)> warningHandler;
    /** Shows good news (a finished export): an asynchronous information box,
        or `noticeHandler` when one is set (tests). */
    std::function<void (const juce::String&)> noticeHandler;

    const NimbViewState& views() const noexcept { return viewState; }
    const NimbBackdrop& backdrop() const noexcept { return staticLayers; }
    /** The latest activity snapshot; null before the first tick. */
    const NimbActivity* activitySnapshot() const noexcept { return activity.get(); }
    /** The footer status line ("CLIP", "Bypassed", "Matched ... dB", ...). */
    juce::String footerStatus() const;
    /** Asks for a WAV file and renders the held scene into it. */
    void exportFreeze();
    /** Opens the Load (false) or Save (true) preset dialog. */
    void choosePreset (bool save);
    /** What the preset dialog does with its answer: saves or loads (moving
        the file to the top of the recent list) a chosen file, reports a
        failure, and refreshes the displays; no file changes nothing. */
    void finishPresetDialog (bool save, const juce::File& file);
    /** Shows or hides the preset browser, rebuilding it before it shows. */
    void showPresetMenu();
    /** Renders the held scene into `file`. The export belongs to the
        processor: its result appears in whichever editor is open when it
        arrives, or in the next one to open. */
    void startExport (const juce::File& file);

    /** The hint line of the Refined Motion panel for the selected tab. */
    juce::String motionHint() const;

    /** What each live area of the window's own painting shows now (footer
        status, Freeze caption, the open panel's meters and previews); an
        empty text for an area that is not showing. A tick repaints an area
        only when its text differs from the one last painted. */
    static constexpr size_t liveAreaCount = 7;
    std::array<juce::String, liveAreaCount> liveAreaContents() const;

    /** The knobs Flow and Follow can move, with their destination code and the
        factor from the destination's modulation units into the knob's own. */
    struct ModulatedKnob
    {
        juce::Slider* knob;
        int code;
        float scale;
    };
    /** A control enabled only while its sync switch is on (or only while off). */
    struct SyncedControl
    {
        const std::atomic<float>* sync;
        juce::Component* control;
        bool whenSynced;
    };

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ChoiceAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // Builders (NimbEditorControls.cpp)
    void addKnob (juce::Slider& knob, const juce::String& parameterID, const juce::String& tip, bool percent);
    void detail (juce::Slider& knob, const juce::String& parameterID, const juce::String& label,
                 const juce::String& suffix);
    void attachChoice (juce::ComboBox& box, const juce::String& parameterID, const juce::StringArray& items);
    void attachButton (juce::Button& button, const juce::String& parameterID);
    void addButton (juce::Button& button, const juce::String& name, const juce::String& tip,
                    juce::Rectangle<int> bounds, std::function<void()> action);
    void place (juce::Component& c, juce::Rectangle<int> designBounds);
    void buildKnobs();
    void buildHeader();
    void buildLeftColumn();
    void buildModuleRow();
    void buildFooter();
    void buildPlaceholders();

    // View state and overlays (NimbEditorViews.cpp)
    void changeView (std::function<void (NimbViewState&)> change);
    void showViewOnButtons();
    void toggleOverlay (juce::Component& overlay);

    // Layout and painting (NimbEditorLayout.cpp)
    void recolour (juce::Component& child, bool light);
    void chooseInterfaceScale();
    void stepPreset (int direction);
    juce::String presetTip() const;
    void refreshHeader();
    void refreshFreeze();
    void refreshAudition();
    /** The export button follows the processor's export; a finished
        export's result is shown here once. */
    void refreshExport();

    // The tick (NimbEditorTick.cpp)
    /** True when anything may have been repainted. */
    bool tick (bool everything);
    void readSettings (std::vector<double>& numbers) const;
    std::array<float, 7> movingValues() const;
    void refreshSettings();
    void pace (bool busy);

    // Live feedback (NimbEditorActivity.cpp)
    void buildActivityControls();
    void findActivityControls();
    std::array<juce::Button*, 10> moduleButtons() noexcept;
    void showActivitySettings();
    bool takePeaks();
    void showModulation();
    void showModulationTips();
    void openRouteTarget (int route);
    void layoutActivityControls();
    void paintActivity (juce::Graphics&);
    bool repaintChangedAreas();


    // Detail panels (NimbEditorPanels.cpp, NimbEditorPanelPaint.cpp)
    template <typename Type> Type& own();
    void showWhen (juce::Component&, juce::Rectangle<int> bounds, std::function<bool()> shown);
    juce::Slider& panelKnob (const juce::String& id, bool percent, const char* suffix, const char* tip,
                             juce::Rectangle<int> bounds, std::function<bool()> shown);
    /** A knob of a section's short form with its label above; a null suffix
        shows the value as a percentage. */
    void shortKnob (const juce::String& id, const char* label, const char* suffix, int x, std::function<bool()> shown);
    void panelLabel (const juce::String& text, juce::Rectangle<int> bounds, std::function<bool()> shown);
    juce::ComboBox& panelChoice (const juce::String& id, const juce::StringArray& items, juce::Rectangle<int> bounds,
                                 std::function<bool()> shown);
    juce::Button& panelToggle (const juce::String& id, const char* text, juce::Rectangle<int> bounds,
                               std::function<bool()> shown);
    juce::TextButton& panelOnButton (const juce::String& id, juce::Rectangle<int> bounds, std::function<bool()> shown);
    void panelTab (const juce::String& name, const char* text, const char* tip, juce::Rectangle<int> bounds,
                   std::function<void()> select, std::function<bool()> shown);
    void buildDetailPanels();
    void buildTransformPanel();
    void buildSectionPanels();
    void buildMotionPanel();
    void buildPitchPanels();
    void buildFinalPanels();
    void buildRhythmPanel();
    void layoutDetailPanels();
    void findSyncedControls();
    void refreshDetailPanels();
    juce::Component* findChild (const juce::String& name);
    void paintDetailPanel (juce::Graphics&);
    void paintTransformPanel (juce::Graphics&);
    void paintSwellTab (juce::Graphics&);
    void paintMotionTabs (juce::Graphics&);

    NimbProcessor& processor;
    juce::SharedResourcePointer<NimbSharedLook> sharedLook;
    NimbLook& look = sharedLook->look;
    /** Exists only while the pointer is over the window: it polls the pointer
        several times a second, which a window left open must not pay for. */
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    NimbBackdrop staticLayers;

    // Main knobs and the Output trim.
    juce::Slider transformKnob, spaceKnob, motionKnob, toneKnob, shimmerKnob, driftKnob, mixKnob, outputSlider;

    // Header.
    juce::TextButton previousPreset, nextPreset, savePreset{ "Save..." }, loadPreset{ "Load..." };
    NimbPresetMenuButton presetMenu;
    juce::TextButton brandAbout{ "VELTRA AUDIO" }, pluginInfo{ "?" };
    juce::TextButton undoButton{ "Undo" }, redoButton{ "Redo" }, compareA{ "A" }, compareB{ "B" };
    juce::TextButton copyAB{ "A > B" }, mixLock{ "Mix Lock" }, refinedButton{ "Refined" };

    // Left column and module row.
    juce::TextButton navTransform{ "T R A N S F O R M" }, navHome{ "Close details" };
    juce::TextButton freezeButton{ "FREEZE" }, exportScene{ "Export scene" };
    std::array<juce::TextButton, 3> sectionButtons;
    juce::TextButton navShimmer{ "SHIMMER" }, navDrift{ "DRIFT" }, navStutter{ "RHYTHM" };
    std::array<juce::TextButton, 3> finalButtons;

    // Footer.
    juce::TextButton globalBypass{ "Bypass" }, wetSolo{ "Wet solo" }, levelMatch{ "Level match" },
        learnMatch{ "Learn" };
    juce::ComboBox interfaceScaleBox;

    NimbProcessorLibrary presetLibrary{ processor };
    NimbPresetBrowser presetBrowser{ presetLibrary, [this] { refresh(); } };
    std::unique_ptr<NimbStereoMeter> inputMeter, outputMeter;
    std::array<juce::TextButton, 3> routeButtons;
    std::unique_ptr<NimbActivity> activity;
    /** The open preset or export dialog, if any. */
    std::unique_ptr<juce::FileChooser> fileChooser;

    // Detail-panel controls, each shown while its predicate holds.
    std::vector<std::unique_ptr<juce::Component>> detailControls;
    std::vector<std::pair<juce::Component*, std::function<bool()>>> detailVisibility;
    std::vector<juce::Slider*> refinedOnly;
    std::vector<juce::TextButton*> onButtons;
    juce::ComboBox rhythmMode;
    juce::Button* pitchLock = nullptr;
    juce::Slider* repeatsKnob = nullptr;
    NimbHelpPanel helpPanel;
    NimbAboutPanel aboutPanel;

    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<ChoiceAttachment>> choiceAttachments;

    /** Every child's bounds on the design canvas, applied by `resized`. */
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> placements;

    NimbViewState viewState;
    float interfaceScale = 1.0f;
    /** The held audio, read once per tick (it takes the state and store locks). */
    NimbClipPtr heldClip;
    float preserveLevel = 0.0f;
    /** The protect meter as shown: whole percent, so the falling bar repaints
        only when its number or its width (under a pixel per step) changes. */
    float shownPreserve() const noexcept { return (float) juce::roundToInt (preserveLevel * 100.0f) / 100.0f; }
    int clipCountdown = 0;
    juce::String freezeCaption{ "H O L D   T H E   M O M E N T" };
    std::array<juce::String, liveAreaCount> shownLive;
    bool lastRefined = true;
    bool lastTremolo = false;

    // What the tick compares before doing anything (NimbEditorTick.cpp).
    std::vector<const std::atomic<float>*> rawParameters;
    std::vector<double> settingsShown, settingsNow;
    std::array<float, 7> movingShown{};
    juce::uint32 lastFullRefresh = 0;
    int restingTicks = 0;
    std::vector<ModulatedKnob> modulatedKnobs;
    std::vector<SyncedControl> syncedControls;
    NimbTicker ticker{ [this] { timerCallback(); } }; // last: it stops first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbEditor)
};
