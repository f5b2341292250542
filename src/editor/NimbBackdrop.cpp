#include "NimbBackdrop.h"

#include "NimbDrawing.h"
#include "NimbFonts.h"
#include "NimbPalette.h"

using namespace NimbPalette;

namespace
{
void paintShades (juce::Graphics& g)
{
    juce::ColourGradient top (juce::Colour (0xb8101921), 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, 330.0f,
                              false);
    top.addColour (0.55, juce::Colour (0x66101921));
    g.setGradientFill (top);
    g.fillRect (0, 0, 1120, 330);

    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colours::transparentBlack, 415.0f, juce::Colour (0xe6101c27), 760.0f));
    g.fillRect (0, 415, 1120, 345);
}

void paintCaptions (juce::Graphics& g)
{
    g.setColour (ivory);
    g.setFont (NimbFonts::didot (61.0f));
    g.drawText ("N I M B", juce::Rectangle<int> (55, 22, 332, 82), juce::Justification::centredLeft, true);

    text (g, "PRESET", { 388, 49, 65, 27 }, 11.0f, haze);
    text (g, "T E X T U R E", { 55, 139, 168, 23 }, 11.0f, ivory);
    g.setColour (sand.withAlpha (0.25f));
    g.drawLine (390.0f, 122.0f, 1080.0f, 122.0f, 1.0f);
    text (g, "S O U N D   S H A P I N G", { 302, 139, 500, 23 }, 11.0f, ivory);
    text (g, "F I N A L   E F F E C T", { 886, 139, 192, 23 }, 11.0f, ivory);
    g.setColour (ivory.withAlpha (0.2f));
    g.drawLine (871.0f, 147.0f, 871.0f, 201.0f, 0.7f);
}

void paintKnobCaptions (juce::Graphics& g)
{
    struct Caption
    {
        const char* text;
        int x, w;
    };
    const Caption captions[]{
        { "T R A N S F O R M", 64, 150 },
        { "S P A C E", 258, 125 },
        { "M O T I O N", 390, 125 },
        { "T O N E", 522, 125 },
        { "S H I M M E R", 654, 125 },
        { "D R I F T", 786, 125 },
        { "M I X", 936, 125 },
    };
    for (const auto& c : captions)
        text (g, c.text, { c.x, 648, c.w, 23 }, 11.0f, ivory);

    g.setColour (ivory.withAlpha (0.2f));
    g.drawLine (37.0f, 708.0f, 1083.0f, 708.0f, 1.0f);
    g.setColour (ivory.withAlpha (0.18f));
    g.drawLine (991.0f, 722.0f, 991.0f, 741.0f, 1.0f);
}
} // namespace

NimbBackdrop::NimbBackdrop (juce::Image picture)
    : background (std::move (picture))
{
}

void NimbBackdrop::paintCanvas (juce::Graphics& g, const juce::Image& picture)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, canvasWidth, canvasHeight);
    g.fillAll (night);
    // Scaled to the canvas height; the wider picture's left and right edges are cut.
    if (picture.isValid())
        g.drawImage (picture, juce::Rectangle<float> (0.0f, 0.0f, (float) canvasWidth, (float) canvasHeight),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
    paintShades (g);
    paintCaptions (g);
    // The knob captions and footer rules come later in the window's painting
    // order, but nothing drawn in between reaches them, so they live here too.
    paintKnobCaptions (g);
}

void NimbBackdrop::draw (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto pixels = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt ((float) area.getWidth() * pixels);
    const auto height = juce::roundToInt ((float) area.getHeight() * pixels);
    if (width <= 0 || height <= 0)
        return;

    if (cache.getWidth() != width || cache.getHeight() != height)
    {
        cache = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics cg (cache);
        cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        cg.addTransform (
            juce::AffineTransform::scale ((float) width / (float) canvasWidth, (float) height / (float) canvasHeight));
        paintCanvas (cg, background);
        ++renders;
    }

    // One device pixel per editor pixel (the usual case): the picture is a
    // fill, which JUCE copies rectangle by rectangle into the repainted areas.
    // Drawn as an image it is first cut to their shape line by line, over the
    // height of everything repainted, on every repaint.
    if (width == area.getWidth() && height == area.getHeight())
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setTiledImageFill (cache, area.getX(), area.getY(), 1.0f);
        g.fillRect (area);
        return;
    }
    g.drawImage (cache, area.toFloat());
}
