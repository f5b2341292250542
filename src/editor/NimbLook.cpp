/*
 * A look-and-feel that draws the editor's controls. Buttons are styled by their component name or
 * by flags stored in their properties ("footer", "lightSurface", "module", "active"). Rotary knobs
 * read "main", "lightSurface" and "modulated", plus the modLow, modHigh and modNow proportions,
 * and the knob named "transform" gets a warm glow. Tooltips are sized and drawn from the same
 * tipLayout, so their box and their text agree. NimbSharedLook installs the look as the
 * process-wide default for as long as it lives and maps the default sans-serif font to Lato.
 */
#include "NimbLook.h"

#include "NimbDrawing.h"
#include "NimbFonts.h"
#include "NimbPalette.h"

using namespace NimbPalette;

namespace
{
// A missing property reads as false, so a component without flags gets the plain drawing.
bool flag (const juce::Component& c, const juce::Identifier& key)
{
    return static_cast<bool> (c.getProperties().getWithDefault (key, false));
}

// A missing proportion reads as 0, which puts that modulation mark at the knob's start angle.
float proportion (const juce::Component& c, const juce::Identifier& key)
{
    return static_cast<float> (c.getProperties().getWithDefault (key, 0.0f));
}

// Angles run clockwise from twelve o'clock: angle 0 gives (cx, cy − radius), and π/2 gives (cx +
// radius, cy).
juce::Point<float> pointAt (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path p;
    p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return p;
}

const juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void drawValueGlow (juce::Graphics& g, const juce::Path& value, float position, float cx, float cy, float r)
{
    // The Transform knob glows warmer the further it is turned; the curve
    // keeps low settings subtle.
    const auto glow = std::pow (juce::jlimit (0.0f, 1.0f, position), 1.4f);
    const juce::Colour warm (0xffffc785);
    // Five strokes, from the widest and faintest to the narrowest and strongest, build a soft halo
    // around the value arc.
    const float widths[]{ 22.0f, 16.0f, 10.0f, 6.0f, 3.4f };
    const float alphas[]{ 0.025f, 0.045f, 0.08f, 0.16f, 0.28f };
    for (int i = 0; i < 5; ++i)
    {
        g.setColour (warm.withMultipliedAlpha (alphas[i] * glow));
        g.strokePath (value, roundStroke (widths[i]));
    }

    // The gradient runs from the knob's lower left to its upper right. At glow 0 both ends have
    // alpha 0.12; at full glow they reach 0.72 and 1.0.
    g.setGradientFill (juce::ColourGradient (warm.withAlpha (0.12f + 0.6f * glow), cx - r, cy + r,
                                             juce::Colour (0xfffff1dd).withAlpha (0.12f + 0.88f * glow), cx + 0.7f * r,
                                             cy - 0.7f * r, false));
    g.strokePath (value, roundStroke (1.2f + 0.8f * glow));
}

void drawValueArc (juce::Graphics& g, const juce::Path& value)
{
    // Two wide, faint sand strokes under a thin ivory line make a soft value arc for every knob
    // but Transform.
    g.setColour (sand.withAlpha (0.07f));
    g.strokePath (value, juce::PathStrokeType (11.0f));
    g.setColour (sand.withAlpha (0.12f));
    g.strokePath (value, juce::PathStrokeType (6.0f));
    g.setColour (ivory);
    g.strokePath (value, roundStroke (1.6f));
}

void drawModulation (juce::Graphics& g, const juce::Slider& s, float cx, float cy, float r, float start, float end)
{
    // Each proportion, from 0 to 1, maps linearly onto the knob's sweep. With a start of −2.4 rad
    // and an end of 2.4 rad, a proportion of 0.25 gives −1.2 rad.
    const auto angle = [&] (const char* key) { return start + proportion (s, key) * (end - start); };
    g.setColour (juce::Colour (0x7796d6cb));
    // The range arc and the current-value dot sit on a ring 6 px outside the knob's radius.
    g.strokePath (arc (cx, cy, r + 6.0f, angle ("modLow"), angle ("modHigh")), juce::PathStrokeType (3.0f));
    g.setColour (juce::Colour (0xffb5fff0));
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (pointAt (cx, cy, r + 6.0f, angle ("modNow"))));
}

juce::Path pill (juce::Rectangle<float> r)
{
    juce::Path p;
    // A corner radius of half the height makes both ends fully round.
    p.addRoundedRectangle (r, r.getHeight() * 0.5f);
    return p;
}

void drawChevron (juce::Graphics& g, juce::Rectangle<float> circle, float cx, float cy, float d, bool highlighted,
                  bool down)
{
    // The backdrop circle shows only on hover or press, and it is stronger while pressed.
    if (highlighted || down)
    {
        g.setColour (sand.withAlpha (down ? 0.2f : 0.1f));
        g.fillEllipse (circle);
    }
    juce::Path chevron;
    // d of −1 mirrors the chevron so it points left, for previousPreset; d of 1 points it right.
    chevron.startNewSubPath (cx - 3.0f * d, cy - 6.0f);
    chevron.lineTo (cx + 3.0f * d, cy);
    chevron.lineTo (cx - 3.0f * d, cy + 6.0f);
    g.setColour (highlighted ? ivory : haze);
    g.strokePath (chevron, roundStroke (1.5f));
}

void drawFooterTab (juce::Graphics& g, const juce::Button& b, juce::Rectangle<float> r, bool highlighted, bool on)
{
    // A footer tab draws nothing at rest; it shows a backdrop when hovered and a top underline,
    // inset 9 px on each side, when toggled on.
    if (!(highlighted || on))
        return;
    g.setColour (sand.withAlpha (on ? 0.1f : 0.05f));
    g.fillRoundedRectangle (r, 4.0f);
    if (on)
    {
        g.setColour (b.getName() == "globalBypass" ? juce::Colour (0xffedb49d) : sand);
        g.fillRect (r.getX() + 9.0f, r.getY(), r.getWidth() - 18.0f, 1.5f);
    }
}

void drawStandardPill (juce::Graphics& g, const juce::Button& b, juce::Rectangle<float> r, float cy, bool highlighted,
                       bool down, bool on)
{
    const auto shape = pill (r);
    g.setColour (juce::Colour (on ? 0x553c4c58 : 0x55354959));
    g.fillPath (shape);
    if (on)
        g.setColour (sand.withAlpha (0.85f));
    else
        g.setColour (highlighted ? ivory.withAlpha (0.6f) : juce::Colour (0x99afbdc8));
    g.strokePath (shape, juce::PathStrokeType (on ? 1.0f : 0.6f));
    if (down)
    {
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.fillPath (shape);
    }
    // The status dot of a module button covers x 7 to 12, vertically centred. It is filled when
    // "active" and outlined otherwise; drawButtonText keeps the label clear of this strip.
    if (flag (b, "module"))
    {
        const juce::Rectangle<float> dot (7.0f, cy - 2.5f, 5.0f, 5.0f);
        if (flag (b, "active"))
        {
            g.setColour (juce::Colour (0xff96d6cb));
            g.fillEllipse (dot);
        }
        else
        {
            g.setColour (juce::Colour (0xff8898a4));
            g.drawEllipse (dot, 0.8f);
        }
    }
}
} // namespace

NimbLook::NimbLook()
{
    const juce::Colour transparent (juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxTextColourId, ivory);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::trackColourId, juce::Colour (0xff899ca9));
    setColour (juce::Slider::thumbColourId, sand);
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x884f5c67));
    setColour (juce::TextButton::textColourOffId, haze);
    setColour (juce::TextButton::textColourOnId, ivory);
    setColour (juce::ToggleButton::textColourId, ivory);
    setColour (juce::ToggleButton::tickColourId, sand);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xcc2b3b48));
    setColour (juce::ComboBox::textColourId, ivory);
    setColour (juce::ComboBox::arrowColourId, ivory);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x8889969e));
    setColour (juce::PopupMenu::backgroundColourId, night);
    setColour (juce::PopupMenu::textColourId, ivory);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff435361));
    setColour (juce::Label::textColourId, haze);
}

juce::Typeface::Ptr NimbLook::getTypefaceForFont (const juce::Font& font)
{
    // Only the default sans-serif name is redirected, to Lato regular or bold. Only the typeface
    // is taken, so the 14 px height has no effect. Any other name goes to the base class.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return (font.isBold() ? NimbFonts::lyricalBold (14.0f) : NimbFonts::lyrical (14.0f)).getTypefacePtr();
    return LookAndFeel_V4::getTypefaceForFont (font);
}

NimbSharedLook::NimbSharedLook()
    : previousDefault (&juce::LookAndFeel::getDefaultLookAndFeel())
{
    // From here on, any component without its own look-and-feel draws through this one.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    // Fonts already resolved through the previous default are cached by name.
    juce::Typeface::clearTypefaceCache();
}

NimbSharedLook::~NimbSharedLook()
{
    // Someone who installed a default after us keeps it.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (previousDefault.get());
    // Cleared again so that typefaces resolved through this look are not reused once it is gone.
    juce::Typeface::clearTypefaceCache();
}

void NimbLook::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool highlighted,
                                     bool down)
{
    // After the 1 px inset, a negative size is clamped to zero, so a button narrower than 2 px
    // still yields a valid rectangle.
    auto r = b.getLocalBounds().toFloat().reduced (1.0f);
    r.setSize (juce::jmax (r.getWidth(), 0.0f), juce::jmax (r.getHeight(), 0.0f));
    const auto inner = r.reduced (3.0f);
    const auto cx = r.getCentreX(), cy = r.getCentreY();
    const auto on = b.getToggleState();
    const auto name = b.getName();

    // The first match wins, in this order: name "pluginInfo", the "footer" flag, the
    // "lightSurface" flag, the preset arrows, "exportScene", "freeze", and finally the standard
    // pill.
    if (name == "pluginInfo")
    {
        g.setColour (highlighted ? ivory : sand.withAlpha (0.8f));
        g.drawEllipse (inner, 1.0f);
    }
    else if (flag (b, "footer"))
    {
        drawFooterTab (g, b, r, highlighted, on);
    }
    else if (flag (b, "lightSurface"))
    {
        const auto shape = pill (r);
        if (highlighted || on)
        {
            g.setColour (juce::Colour (on ? 0x28e7d1b5 : 0x14ffffff));
            g.fillPath (shape);
        }
        g.setColour (ivory.withAlpha (on ? 0.65f : 0.3f));
        g.strokePath (shape, juce::PathStrokeType (0.7f));
    }
    else if (name == "previousPreset" || name == "nextPreset")
    {
        drawChevron (g, inner, cx, cy, name == "previousPreset" ? -1.0f : 1.0f, highlighted, down);
    }
    else if (name == "exportScene")
    {
        // A disabled export button dims both its fill and its outline; its outline also brightens
        // on hover.
        const auto enabled = b.isEnabled();
        g.setColour (juce::Colour (enabled ? 0x99314351 : 0x55314351));
        g.fillRoundedRectangle (r, 13.0f);
        g.setColour (sand.withAlpha (!enabled ? 0.28f : (highlighted ? 0.9f : 0.65f)));
        g.drawRoundedRectangle (r, 13.0f, 0.8f);
    }
    else if (name == "freeze")
    {
        // An opaque pale base under a sand wash; when toggled on, the wash is stronger and the
        // outline darker and thicker.
        g.setColour (juce::Colour (0xb8e0e9e9));
        g.fillRoundedRectangle (r, 22.0f);
        g.setColour (sand.withAlpha (on ? 0.27f : 0.08f));
        g.fillRoundedRectangle (r, 22.0f);
        g.setColour (on ? juce::Colour (0xff826744) : ivory.withAlpha (0.5f));
        g.drawRoundedRectangle (r, 22.0f, on ? 1.6f : 1.0f);
    }
    else
    {
        drawStandardPill (g, b, r, cy, highlighted, down, on);
    }
}

juce::Font NimbLook::getTextButtonFont (juce::TextButton& b, int buttonHeight)
{
    // The text is 0.42 of the button's height, held between 12 and 15 px: a 29 px button gives
    // 12.18 px, and a 40 px one is capped at 15. forText switches to the CJK face when the label
    // needs it.
    const auto size = juce::jlimit (12.0f, 15.0f, 0.42f * (float) buttonHeight);
    return NimbFonts::forText (b.getButtonText(), size);
}

void NimbLook::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool down)
{
    // The base drawing also takes its font from getTextButtonFont, so every button's text is sized
    // the same way.
    if (!flag (b, "module"))
        return LookAndFeel_V4::drawButtonText (g, b, highlighted, down);

    // A module button's text is centred in the room right of its status dot
    // (x 7..12), so a wide name never touches the dot.
    g.setFont (getTextButtonFont (b, b.getHeight()));
    // The on or off text colour, at half alpha when the button is disabled.
    g.setColour (b.findColour (b.getToggleState() ? juce::TextButton::textColourOnId
                                                  : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (b.isEnabled() ? 1.0f : 0.5f));
    // Trimmed 17 px on the left to clear the dot and 5 px on the right. Fitted to one line with a
    // minimum horizontal scale of 1, so the text is never squashed.
    g.drawFittedText (b.getButtonText(), b.getLocalBounds().withTrimmedLeft (17).withTrimmedRight (5),
                      juce::Justification::centred, 1, 1.0f);
}

void NimbLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                 float startAngle, float endAngle, juce::Slider& s)
{
    // A "main" knob keeps the bottom 26 px of its bounds out of the dial.
    const auto knobHeight = flag (s, "main") ? height - 26 : height;
    // An 11 px margin on each side, clamped at zero. Example: a main knob 100 × 126 gives
    // knobHeight 100, w = h = 78, a radius of 39 and a centre at (x + 50, y + 50).
    const auto w = (float) juce::jmax (width - 22, 0), h = (float) juce::jmax (knobHeight - 22, 0);
    const auto cx = (float) x + 11.0f + w * 0.5f, cy = (float) y + 11.0f + h * 0.5f;
    const auto r = juce::jmin (w, h) * 0.5f;
    const auto isTransform = s.getName() == "transform";
    const auto valueAngle = startAngle + position * (endAngle - startAngle);

    // A disabled knob (its Sync is on, Original mode, another rhythm mode)
    // fades as a whole, dial and value text alike.
    const auto dimmed = !s.isEnabled();
    // The whole knob is drawn into one layer composited once at 40 %, so overlapping strokes fade
    // together instead of stacking.
    if (dimmed)
        g.beginTransparencyLayer (0.4f);

    // The body's diameter is 1.9 r, so the track arc at radius r runs just outside it.
    const auto body = juce::Rectangle<float> (1.9f * r, 1.9f * r).withCentre ({ cx, cy });
    const auto light = flag (s, "lightSurface");
    g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0x2297b5c3 : 0x668b9ba4), body.getTopLeft(),
                                             juce::Colour (light ? 0x55213240 : 0x99233340), body.getBottomRight(),
                                             false));
    g.fillEllipse (body);
    g.setColour (juce::Colour (0x4484929b));
    g.drawEllipse (body, 0.65f);

    g.setColour (juce::Colour (0x88819099));
    // The full-sweep track lies under the value arc and is thicker on the Transform knob.
    g.strokePath (arc (cx, cy, r, startAngle, endAngle), juce::PathStrokeType (isTransform ? 2.0f : 1.5f));

    const auto value = arc (cx, cy, r, startAngle, valueAngle);
    if (isTransform)
        drawValueGlow (g, value, position, cx, cy, r);
    else
        drawValueArc (g, value);

    if (flag (s, "modulated"))
        drawModulation (g, s, cx, cy, r, startAngle, endAngle);

    // The pointer runs from near the centre to 0.85 r, with a dot at its tip.
    const auto tip = pointAt (cx, cy, 0.85f * r, valueAngle);
    g.setColour (ivory.withAlpha (0.7f));
    g.drawLine ({ pointAt (cx, cy, 0.04f * r, valueAngle), tip }, 0.7f);
    g.setColour (ivory);
    g.fillEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre (tip));
    // Closes the layer opened above; begin and end must pair.
    if (dimmed)
        g.endTransparencyLayer();
}

juce::Label* NimbLook::createSliderTextBox (juce::Slider& s)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (s);
    // The base class's text box is kept, with its outline and background made transparent and a
    // dark fill for the editor that opens while typing.
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff182630));
    label->setFont (lyrical (14.0f));
    return label;
}

juce::Rectangle<int> NimbLook::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                                 juce::Rectangle<int> parentArea)
{
    // The usable area is the parent's, inset by 8 px on each side.
    const auto aw = juce::jmax (parentArea.getWidth() - 16, 0), ah = juce::jmax (parentArea.getHeight() - 16, 0);
    const auto left = parentArea.getX() + 8, top = parentArea.getY() + 8;

    // The text column never grows wider than 360 px, however wide the window.
    const auto layout = tipLayout (tipText, (float) (juce::jmax (juce::jmin (aw, 384), 25) - 24));
    // The box is the text plus 24 px across and 20 px down, capped at the usable area; drawTooltip
    // insets its text by the same amounts.
    const auto w = juce::jmin ((int) std::ceil (layout.getWidth()) + 24, aw);
    const auto h = juce::jmin ((int) std::ceil (layout.getHeight()) + 20, ah);

    // The tip goes 18 px right of and below the pointer. If it would overflow, it flips to 14 px
    // left or above. Example: mouse x 900, w 300 and a right edge of 992 give 1218 > 992, so x
    // becomes 586.
    auto x = mouse.x + 18;
    if (x + w > left + aw)
        x = mouse.x - w - 14;
    auto y = mouse.y + 18;
    if (y + h > top + ah)
        y = mouse.y - h - 14;

    // A final clamp keeps the box inside the area; jmax keeps the clamp range valid when the box
    // is as wide as the area.
    x = juce::jlimit (left, left + juce::jmax (aw - w, 0), x);
    y = juce::jlimit (top, top + juce::jmax (ah - h, 0), y);
    return { x, y, w, h };
}

void NimbLook::drawTooltip (juce::Graphics& g, const juce::String& tipText, int width, int height)
{
    // The half-pixel inset puts the 1 px outline on pixel centres, so it draws crisply.
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) juce::jmax (width - 1, 0),
                                      (float) juce::jmax (height - 1, 0));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf0233441), box.getTopLeft(), juce::Colour (0xf5101b25),
                                             box.getBottomRight(), false));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (juce::Colour (0x88c3cdd4));
    g.drawRoundedRectangle (box, 9.0f, 1.0f);

    // The text is laid out again at the box width minus 24, inside the 12 px left and 10 px top
    // padding that getTooltipBounds allowed for.
    const auto textWidth = (float) (width - 24);
    tipLayout (tipText, textWidth).draw (g, { 12.0f, 10.0f, textWidth, (float) (height - 20) });
}
