#include "NimbEditorTestHelpers.h"
#include "NimbGlyphRecorder.h"
#include "editor/NimbLook.h"
#include "editor/NimbDrawing.h"
#include "editor/NimbFonts.h"
#include "editor/NimbHelpPanel.h"
#include "editor/text/NimbTooltips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
const juce::String twoLineTip =
    juce::String ("Dry and transformed blend.\n") +
    juce::String::fromUTF8 ("原音和效果音的比例。往左保留更多原音，往右聽更多氛圍；最後的效果仍會一起作用。");
}

// The tooltip stays inside the parent area: it sits below-right of the mouse,
// flips to the other side near the right and bottom edges, and its text
// column is never wider than 360 px.
TEST (NimbLookTooltip, PlacementNearTheEdges)
{
    NimbLook look;
    const juce::Rectangle<int> parent (0, 0, 1120, 760);

    const auto free = look.getTooltipBounds (twoLineTip, { 100, 100 }, parent);
    EXPECT_EQ (free.getPosition(), juce::Point<int> (118, 118));
    EXPECT_LE (free.getWidth(), 384);
    EXPECT_GT (free.getHeight(), 40) << "two wrapped paragraphs";

    const auto right = look.getTooltipBounds (twoLineTip, { 1100, 100 }, parent);
    EXPECT_EQ (right.getRight(), 1100 - 14);
    const auto bottom = look.getTooltipBounds (twoLineTip, { 100, 750 }, parent);
    EXPECT_EQ (bottom.getBottom(), 750 - 14);

    // A mouse far outside still gives a box clamped into the inset area.
    for (auto mouse : { juce::Point<int> (-500, -500), juce::Point<int> (5000, 5000) })
    {
        const auto b = look.getTooltipBounds (twoLineTip, mouse, parent);
        EXPECT_TRUE (parent.reduced (8).contains (b)) << b.toString();
    }
}

TEST (NimbLookTooltip, TinyParentAreaStillGivesABoxInside)
{
    NimbLook look;
    for (const juce::Rectangle<int> parent :
         { juce::Rectangle<int> (10, 10, 41, 41), juce::Rectangle<int> (0, 0, 5, 5) })
    {
        const auto b = look.getTooltipBounds (twoLineTip, { 20, 20 }, parent);
        EXPECT_GE (b.getX(), parent.getX() + 8);
        EXPECT_LE (b.getWidth(), juce::jmax (parent.getWidth() - 16, 0));
        EXPECT_LE (b.getHeight(), juce::jmax (parent.getHeight() - 16, 0));
    }
}

// The tooltip box is sized from a layout at 360 px and the text is laid out
// again at the box's own width when drawn: that second layout must give the
// same lines, or text spills out of the box. Every tooltip of the table.
TEST (NimbLookTooltip, TextFitsTheBoxItWasMeasuredFor)
{
    for (const auto& row : nimbTipTable)
    {
        const auto tip = nimbTip (juce::String::fromUTF8 (row.english));
        const auto measured = tipLayout (tip, 360.0f);
        EXPECT_LE (measured.getWidth(), 360.0f) << row.english;
        const auto drawn = tipLayout (tip, std::ceil (measured.getWidth()));
        EXPECT_EQ (drawn.getNumLines(), measured.getNumLines()) << row.english;
        EXPECT_FLOAT_EQ (drawn.getHeight(), measured.getHeight()) << row.english;
    }
}

// JUCE 7 draws an empty box for a glyph the font lacks, so every Chinese run
// must go to the CJK face and every Latin run to Lato.
TEST (NimbFonts, ChineseRunsUseTheChineseFace)
{
    juce::AttributedString s;
    NimbFonts::append (s, juce::String::fromUTF8 ("Mix 保留原音，Transform 拆小段\nDry"), NimbFonts::lyrical (14.0f),
                       13.5f, juce::Colours::white);
    const auto cjkName = NimbFonts::cjk (14.0f).getTypefaceName();
    const auto latinName = NimbFonts::lyrical (14.0f).getTypefaceName();
    ASSERT_NE (cjkName, latinName);

    juce::String chinese;
    for (int i = 0; i < s.getNumAttributes(); ++i)
    {
        const auto& a = s.getAttribute (i);
        const auto run = s.getText().substring (a.range.getStart(), a.range.getEnd());
        const auto isCjk = a.font.getTypefaceName() == cjkName;
        EXPECT_EQ (isCjk, NimbFonts::needsCjk (run)) << run;
        EXPECT_TRUE (isCjk || a.font.getTypefaceName() == latinName) << run;
        if (isCjk)
            chinese += run;
    }
    EXPECT_EQ (chinese.removeCharacters ("\n"), juce::String::fromUTF8 ("保留原音，拆小段"));
    EXPECT_EQ (s.getText(), juce::String::fromUTF8 ("Mix 保留原音，Transform 拆小段\nDry"));

    EXPECT_EQ (NimbFonts::forText (juce::String::fromUTF8 ("雲 Cloud"), 14.0f).getTypefaceName(), cjkName);
    EXPECT_EQ (NimbFonts::forText ("Cloud", 14.0f).getTypefaceName(), latinName);
}

namespace
{
juce::Image drawKnob (float position, int width, int height, const juce::String& name)
{
    NimbLook look;
    juce::Slider knob;
    knob.setName (name);
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true);
    juce::Graphics g (image);
    look.drawRotarySlider (g, 0, 0, width, height, position, -2.4f, 2.4f, knob);
    return image;
}

double warmth (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getFloatAlpha() * (c.getFloatRed() - c.getFloatBlue());
        }
    return sum;
}
} // namespace

// The Transform knob glows warmer the further it is turned; at 0 no glow.
TEST (NimbLookKnob, TransformGlowGrowsWithTheValue)
{
    const auto low = warmth (drawKnob (0.0f, 192, 218, "transform"));
    const auto high = warmth (drawKnob (1.0f, 192, 218, "transform"));
    const auto plain = warmth (drawKnob (1.0f, 192, 218, "space"));
    EXPECT_GT (high, low + 50.0);
    EXPECT_GT (high, plain);
}

TEST (NimbLookKnob, KnobsTooSmallForADialDrawWithoutFailing)
{
    for (auto [w, h] : { std::pair<int, int> (10, 10), std::pair<int, int> (22, 48), std::pair<int, int> (0, 0) })
        drawKnob (0.5f, w, h, "transform");
    SUCCEED();
}

// The help panel's fixed places, and the text column that re-lays out on
// every page and never becomes narrower than a readable width.
TEST (NimbHelpPanel, PageButtonsViewportAndContent)
{
    NimbHelpPanel help;
    help.setBounds (55, 118, 1025, 432);
    auto* close = help.getChildComponent (0);
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (914, 20, 85, 29));
    for (int i = 0; i < 10; ++i)
    {
        juce::Component* page = nullptr;
        for (auto* c : help.getChildren())
            if (c->getName() == "helpPage" + juce::String (i))
                page = c;
        ASSERT_NE (page, nullptr) << i;
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (24, 76 + 32 * i, 190, 29)) << i;
    }
    EXPECT_EQ (help.viewport().getBounds(), juce::Rectangle<int> (235, 78, 759, 332));
    EXPECT_EQ (help.content().getWidth(), 749);

    help.showPage (0);
    const auto firstHeight = help.content().getHeight();
    help.showPage (9);
    EXPECT_EQ (help.currentPage(), 9);
    EXPECT_GT (firstHeight, 332) << "page 0 scrolls";
    EXPECT_NE (help.content().getHeight(), firstHeight);
    EXPECT_EQ (help.viewport().getViewPositionY(), 0);

    help.setBounds (0, 0, 300, 300); // viewport narrower than 211
    EXPECT_EQ (help.content().getWidth(), 200);
}

namespace
{
float centreAlpha (const juce::String& name, const juce::NamedValueSet& properties, bool on)
{
    NimbLook look;
    juce::TextButton button;
    button.setName (name);
    button.getProperties() = properties;
    button.setToggleState (on, juce::dontSendNotification);
    button.setSize (120, 40);
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    juce::Graphics g (image);
    look.drawButtonBackground (g, button, juce::Colours::red, false, false);
    return image.getPixelAt (60, 20).getFloatAlpha();
}
} // namespace

// Button styles are chosen by the first matching rule: a footer tab at rest
// draws nothing, and a control on a detail panel is an outlined pill even
// when its name would otherwise pick the solid Freeze style.
TEST (NimbLookButtons, StylesFollowTheRuleOrder)
{
    juce::NamedValueSet none, footer, light;
    footer.set ("footer", true);
    light.set ("lightSurface", true);

    EXPECT_GT (centreAlpha ("freeze", none, false), 0.6f);
    EXPECT_LT (centreAlpha ("freeze", light, true), 0.3f);
    EXPECT_EQ (centreAlpha ("wetSolo", footer, false), 0.0f);
    EXPECT_GT (centreAlpha ("wetSolo", footer, true), 0.0f);
    EXPECT_GT (centreAlpha ("compareA", none, false), 0.0f);
    EXPECT_EQ (centreAlpha ("pluginInfo", none, true), 0.0f) << "only a ring";
}

namespace
{
std::set<juce::String> interfaceFaces()
{
    std::set<juce::String> faces;
    for (const auto& font : { NimbFonts::lyrical (14.0f), NimbFonts::lyricalBold (14.0f), NimbFonts::didot (14.0f),
                              NimbFonts::cjk (14.0f) })
        faces.insert (font.getTypefacePtr()->getName());
    return faces;
}

std::string names (const std::set<juce::String>& faces)
{
    juce::StringArray list;
    for (const auto& f : faces)
        list.add (f);
    return list.joinIntoString (", ").toStdString();
}
} // namespace

// JUCE 7 resolves a plain `juce::Font (size)` through the process's default
// look, not the component's own: while an editor is open that default is the
// editor's look, so stock widgets and popup menus draw in the interface face,
// and the last editor to close puts the previous default back.
TEST (NimbLookTypeface, EveryWidgetDrawsInTheInterfaceFaces)
{
    const auto faces = interfaceFaces();
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    NimbProcessor processor;
    auto first = std::make_unique<NimbEditor> (processor);
    auto second = std::make_unique<NimbEditor> (processor);
    auto* shared = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (shared, before);
    EXPECT_EQ (&first->getLookAndFeel(), shared);
    EXPECT_EQ (&second->getLookAndFeel(), shared);

    // Widgets with no look of their own, as a popup or a host's dialog has.
    juce::ComboBox box;
    box.addItem ("Triangle", 1);
    box.setSelectedId (1);
    juce::ToggleButton toggle ("Ping-pong");
    juce::TextButton button ("Load...");
    juce::Label label ({}, "CUTOFF");
    label.setFont (juce::Font (15.0f, juce::Font::bold));
    juce::Slider slider;
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 22);
    juce::Component* widgets[]{ &box, &toggle, &button, &label, &slider };
    for (auto* w : widgets)
    {
        w->setSize (180, 60);
        const auto drawn = nimbRecordPaint (*w);
        EXPECT_GT (drawn.glyphs, 0) << typeid (*w).name();
        for (const auto& face : drawn.faces)
            EXPECT_TRUE (faces.count (face) == 1) << typeid (*w).name() << " drew in " << face;
    }

    juce::Image menuItem (juce::Image::ARGB, 200, 30, true);
    NimbGlyphRecorder popup (menuItem);
    {
        juce::Graphics g (popup);
        shared->drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, true, false, false, "150%", {}, nullptr,
                                   nullptr);
    }
    EXPECT_GT (popup.drawn.glyphs, 0);
    EXPECT_EQ (popup.drawn.faces, std::set<juce::String>{ NimbFonts::lyrical (14.0f).getTypefacePtr()->getName() });

    // The editor itself, every panel open in turn (its own labels and boxes).
    for (const auto* view : { "navTransform", "expand0", "expand1", "navShimmer", "navFinal0", "navFinal1",
                              "navFinal2", "navStutter", "pluginInfo" })
    {
        click (*first, view);
        const auto drawn = nimbRecordPaint (*first);
        EXPECT_TRUE (std::includes (faces.begin(), faces.end(), drawn.faces.begin(), drawn.faces.end()))
            << view << ": " << names (drawn.faces);
        click (*first, view);
    }

    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "one editor is still open";
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

// No text of the window is smaller than 12 px at 100 %: every panel, the
// help and about pages, the preset browser and the footer with its meters.
TEST (NimbLookTypeface, NoTextBelowTwelvePixels)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    editor.setInterfaceScale (1.0f);
    processor.setValue ("tremoloEnabled", 0.0f);
    for (auto refined : { 1.0f, 0.0f })
    {
        processor.setValue ("refined", refined);
        editor.timerCallback();
        // What to click to open a view, and what closes it again.
        const std::vector<std::pair<std::vector<const char*>, const char*>> views{
            { {}, nullptr },
            { { "navTransform" }, "navHome" },
            { { "expand0" }, "navHome" },
            { { "expand0", "spaceTab1" }, "navHome" },
            { { "expand1", "motionTab0" }, "navHome" },
            { { "expand1", "motionTab1" }, "navHome" },
            { { "expand1", "motionTab3" }, "navHome" },
            { { "expand2" }, "navHome" },
            { { "navShimmer" }, "navHome" },
            { { "navDrift" }, "navHome" },
            { { "navFinal0" }, "navHome" },
            { { "navFinal1" }, "navHome" },
            { { "navFinal2" }, "navHome" },
            { { "navStutter" }, "navHome" },
            { { "pluginInfo" }, "pluginInfo" },
            { { "brandAbout" }, "brandAbout" },
            { { "presetMenu" }, "presetMenu" },
        };
        for (const auto& [clicks, closer] : views)
        {
            for (auto* name : clicks)
                click (editor, name);
            editor.timerCallback();
            const auto drawn = nimbRecordPaint (editor);
            EXPECT_GE (drawn.smallestHeight, 12.0f)
                << (clicks.empty() ? "main" : clicks.back()) << (refined > 0.5f ? " refined" : " original");
            if (closer != nullptr)
                click (editor, closer);
        }
    }
}

// A disabled knob (Sync on, Original mode, another rhythm mode) fades as a
// whole: its dial, not only the value text.
TEST (NimbLookKnob, DisabledKnobDimsItsDial)
{
    NimbLook look;
    auto opacity = [&look] (bool enabled)
    {
        juce::Slider knob;
        knob.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 128, 120, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 128, 120, 0.6f, -2.4f, 2.4f, knob);
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };
    const auto on = opacity (true), off = opacity (false);
    EXPECT_GT (off, 0.0);
    EXPECT_LT (off, 0.5 * on);
}

namespace
{
/** The ink rows (top, bottom) of every glyph of a one-line layout drawn at
    400 %, in pixels. */
std::vector<juce::Range<int>> inkRows (const juce::TextLayout& layout)
{
    constexpr float zoom = 4.0f;
    juce::Image image (juce::Image::ARGB, (int) (layout.getWidth() * zoom) + 8,
                       (int) (layout.getHeight() * zoom) + 8, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (zoom));
        layout.draw (g, { 0.0f, 0.0f, layout.getWidth(), layout.getHeight() });
    }
    std::vector<juce::Range<int>> rows;
    const auto& line = layout.getLine (0);
    for (auto* run : line.runs)
        for (auto& glyph : run->glyphs)
        {
            const auto x0 = (int) ((line.lineOrigin.x + glyph.anchor.x) * zoom) + 1;
            const auto x1 = (int) ((line.lineOrigin.x + glyph.anchor.x + glyph.width) * zoom) - 1;
            int top = image.getHeight(), bottom = -1;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = x0; x < x1; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 100)
                    {
                        top = juce::jmin (top, y);
                        bottom = juce::jmax (bottom, y);
                    }
            if (bottom >= 0)
                rows.push_back ({ top, bottom + 1 });
        }
    return rows;
}
} // namespace

// In a mixed line ("開啟 Transform 後") the Latin and Chinese runs share one
// baseline and look the same size: a Chinese character stands centred on the
// middle of a capital and somewhat taller than it, as in a CJK face's own
// Latin letters.
TEST (NimbFonts, MixedLineSharesOneBaselineAndSize)
{
    for (auto size : { 14.0f, 13.5f })
    {
        juce::AttributedString s;
        NimbFonts::append (s, juce::String::fromUTF8 ("H開H後"), NimbFonts::lyrical (size), size, juce::Colours::white);
        const auto rows = inkRows (NimbFonts::layOut (s, 1000.0f));
        ASSERT_EQ (rows.size(), 4u);
        const auto capital = rows[0], chinese = rows[1];
        EXPECT_EQ (rows[2], capital);
        const auto centreGap = std::abs ((capital.getStart() + capital.getEnd()) - (chinese.getStart() + chinese.getEnd())) / 2.0;
        const auto ratio = (double) chinese.getLength() / capital.getLength();
        EXPECT_LE (centreGap, 3.0) << "px at 400 %";
        EXPECT_GT (ratio, 1.1);
        EXPECT_LT (ratio, 1.35);
    }
}
