/*
 * Builds the help overlay: a column of page buttons on the left and a viewport on the right
 * holding a Content column, which lays each help item out as mixed Latin and Chinese text and
 * paints it with a bullet. A page button calls showPage, which updates the toggles, hands Content
 * that page's items, lays them out at the viewport's width and scrolls back to the top. Content
 * paints only what its last arrange built, so every change of items or width must be followed by
 * an arrange; showPage and resized both do this through arrangeContent.
 */
#include "NimbHelpPanel.h"

#include "NimbFonts.h"
#include "NimbPalette.h"

namespace
{
// Space after each item. arrange adds it to the column's height and paint adds it to y, so the two
// must change together or items will overlap or drift apart.
constexpr int itemGap = 22;
}

void NimbHelpPanel::Content::arrange (int width)
{
    // paint draws whatever sits in layouts, so the old page's layouts must go before the new ones
    // are added.
    layouts.clear();
    float total = 0.0f;
    for (const auto& item : items)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::left);
        s.setWordWrap (juce::AttributedString::byWord);
        // The trailing newline ends the title line; NimbFonts::append gives it its own hair-thin
        // run.
        NimbFonts::append (s, item.title + "\n", NimbFonts::lyricalBold (16.0f), 16.0f, NimbPalette::sand);
        NimbFonts::append (s, item.english + "\n", NimbFonts::lyrical (15.0f), 15.0f, NimbPalette::ivory);
        // The Chinese line matches the English em size: at 85 % its characters
        // still stand over 11 px tall.
        NimbFonts::append (s, item.chinese, NimbFonts::lyrical (15.0f), 15.0f, juce::Colour (0xffbecbd3));

        // Twenty pixels narrower than the column, the same width that paint later draws into.
        auto layout = NimbFonts::layOut (s, (float) (width - 20));
        total += layout.getHeight() + (float) itemGap;
        layouts.push_back (std::move (layout));
    }
    // Rounded up so the last row is not clipped: two items 40.3 and 50.2 px tall give 40.3 + 22 +
    // 50.2 + 22 = 134.5, and the column becomes 135 px tall.
    setSize (width, (int) std::ceil (total));
}

void NimbHelpPanel::Content::paint (juce::Graphics& g)
{
    float y = 0.0f;
    for (const auto& layout : layouts)
    {
        g.setColour (NimbPalette::sand);
        g.fillEllipse (1.0f, y + 6.0f, 3.0f, 3.0f);
        // The draw box starts at x 14, clear of the bullet, and is 2 px taller than the layout.
        layout.draw (g, { 14.0f, y, (float) (getWidth() - 20), layout.getHeight() + 2.0f });
        y += layout.getHeight() + (float) itemGap;
    }
}

NimbHelpPanel::NimbHelpPanel()
    : NimbOverlay ("pluginHelp")
{
    for (int i = 0; i < nimbHelpNames.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (nimbHelpNames[i]);
        button->setName ("helpPage" + juce::String (i));
        button->getProperties().set ("lightSurface", true);
        // The index is captured by value, so each button opens its own page.
        button->onClick = [this, i] { showPage (i); };
        addAndMakeVisible (*button);
        pageButtons.push_back (std::move (button));
    }

    // With false, the viewport does not delete the column, which is a member of this panel.
    scroller.setViewedComponent (&column, false);
    scroller.setScrollBarsShown (true, false);
    scroller.setScrollBarThickness (6);
    addAndMakeVisible (scroller);
    // At this point the viewport has no width, so the page is first laid out at 200 px; the first
    // resized lays it out again.
    showPage (0);
}

void NimbHelpPanel::showPage (int newPage)
{
    page = newPage;
    for (size_t i = 0; i < pageButtons.size(); ++i)
        pageButtons[i]->setToggleState ((int) i == newPage, juce::dontSendNotification);
    column.setItems (nimbHelpItems (newPage));
    arrangeContent();
    scroller.setViewPosition (0, 0);
}

void NimbHelpPanel::arrangeContent()
{
    // A viewport too narrow for text still lays the page out at a readable
    // 200 px and lets it scroll, rather than one word per line.
    const auto width = scroller.getWidth();
    // Examples: a 500 px viewport gives 490; 211 gives 201; 210 or less gives 200.
    column.arrange (width < 211 ? 200 : width - 10);
}

void NimbHelpPanel::paint (juce::Graphics& g)
{
    paintPlate (g, juce::Colour (0xe8152632), juce::Colour (0xed101b25));
    g.setColour (NimbPalette::ivory);
    g.setFont (NimbFonts::didot (26.0f));
    g.drawText ("NIMB / Help", juce::Rectangle<int> (30, 16, 500, 35), juce::Justification::centredLeft, true);
}

void NimbHelpPanel::resized()
{
    closeButton.setBounds (getWidth() - 111, 20, 85, 29);
    for (size_t i = 0; i < pageButtons.size(); ++i)
        pageButtons[i]->setBounds (24, 76 + 32 * (int) i, 190, 29);
    // The viewport's width has just changed, so the column is laid out again to match it.
    scroller.setBounds (235, 78, getWidth() - 266, getHeight() - 100);
    arrangeContent();
}
