#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset bar's menu button: its text is the preset name followed by
    "   ▾". No embedded face has the "▾" glyph (and JUCE 7 would draw an empty
    box for it), so the button draws the name as text and the arrow as a
    small path in the same colour. */
class NimbPresetMenuButton : public juce::TextButton
{
public:
    /** The text that follows every preset name on this button. */
    static juce::String arrowSuffix() { return juce::String::fromUTF8 ("   ▾"); }

    /** `name` as it fits `width` in `font`: a name too long loses its end to
        an ellipsis, but the unsaved mark " *" after it always shows. */
    static juce::String fitName (const juce::String& name, const juce::Font& font, float width);

    /** The name exactly as the button shows it at its current size. */
    juce::String shownName();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    struct Line
    {
        juce::Font font;
        juce::String name;
        float left, nameWidth, arrowWidth, gap;
    };
    Line arrange();
};
