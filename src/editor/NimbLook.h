#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's one look-and-feel: dark translucent pills, glass knobs with a
    thin value arc, the warm glow of the Transform knob, the teal modulation
    overlay and rounded bilingual tooltips. Styles are chosen by component
    name and by the boolean component properties "main", "lightSurface",
    "footer", "module", "active" and "modulated" (with the floats "modLow",
    "modHigh" and "modNow" as proportions of the knob's travel). */
class NimbLook : public juce::LookAndFeel_V4
{
public:
    NimbLook();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    /** The default sans-serif face (every `juce::Font (size)`, stock combo
        boxes, toggles and popup menus) is the embedded Lato, bold or plain. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbLook)
};

/** One look shared by every open editor and installed as the process's
    default look-and-feel while any of them is open: JUCE 7 resolves the
    default font of every component and popup through the default look, not
    the component's own. The last editor to close puts back whatever was the
    default before (a host may run other JUCE plug-ins in the same process).
    Held through `juce::SharedResourcePointer`. */
class NimbSharedLook
{
public:
    NimbSharedLook();
    ~NimbSharedLook();

    NimbLook look;

private:
    juce::WeakReference<juce::LookAndFeel> previousDefault;

    JUCE_DECLARE_NON_COPYABLE (NimbSharedLook)
};
