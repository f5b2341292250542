/*
 * Draws the About overlay. It paints the plate, then builds one attributed string from the help
 * text's about block in this order: a large title, the version, the English and Chinese
 * descriptions, the platform line and the two help lines. That string is laid out to the panel's
 * inner width and drawn inside fixed margins. Resizing only moves the close button.
 */
#include "NimbAboutPanel.h"

#include "NimbFonts.h"
#include "NimbPalette.h"
#include "text/NimbHelpText.h"

NimbAboutPanel::NimbAboutPanel()
    : NimbOverlay ("pluginAbout")
{
    closeButton.setTooltip (nimbAboutCloseTip());
}

void NimbAboutPanel::paint (juce::Graphics& g)
{
    paintPlate (g, juce::Colour (0xeb243744), juce::Colour (0xf0101b25));

    const auto about = nimbAboutText();
    const juce::Colour chinese (0xffbecbd3);
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    NimbFonts::append (s, about.title + "\n", NimbFonts::didot (36.0f), 36.0f, NimbPalette::ivory);
    NimbFonts::append (s, about.version + "\n\n", NimbFonts::lyrical (16.0f), 16.0f, NimbPalette::sand);
    NimbFonts::append (s, about.english + "\n", NimbFonts::lyrical (15.0f), 15.0f, NimbPalette::ivory);
    // The Chinese lines share one paler colour, set above, so each language stays easy to pick
    // out.
    NimbFonts::append (s, about.chinese + "\n\n", NimbFonts::lyrical (14.0f), 14.0f, chinese);
    NimbFonts::append (s, about.platform + "\n\n", NimbFonts::lyrical (14.0f), 14.0f, NimbPalette::sand);
    NimbFonts::append (s, about.helpEnglish + "\n", NimbFonts::lyrical (14.0f), 14.0f, NimbPalette::ivory);
    NimbFonts::append (s, about.helpChinese, NimbFonts::lyrical (14.0f), 14.0f, chinese);

    // The layout width is the drawn rectangle's width, with 32 px cut from each side, so the
    // wrapping matches the area the text is drawn in; the height leaves 30 px above and 22 px
    // below.
    const auto layout = NimbFonts::layOut (s, (float) (getWidth() - 64));
    layout.draw (g, juce::Rectangle<int> (32, 30, getWidth() - 64, getHeight() - 52).toFloat());
}

void NimbAboutPanel::resized()
{
    // Keeps the 75 px close button 24 px in from the right edge (99 = 75 + 24).
    closeButton.setBounds (getWidth() - 99, 20, 75, 28);
}
