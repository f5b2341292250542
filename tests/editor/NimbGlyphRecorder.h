#pragma once

#include <juce_graphics/juce_graphics.h>

#include <set>

/** A software renderer that notes the typeface and height of every glyph it
    draws, so a test can tell which face really drew a widget's text (JUCE
    resolves a plain `juce::Font (size)` only when it draws). */
class NimbGlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    /** What was drawn: the faces, the smallest font height, the glyph count. */
    struct Record
    {
        std::set<juce::String> faces;
        float smallestHeight = 1.0e9f;
        int glyphs = 0;
    };

    explicit NimbGlyphRecorder (const juce::Image& target)
        : LowLevelGraphicsSoftwareRenderer (target)
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto font = getFont();
        drawn.faces.insert (font.getTypefacePtr()->getName());
        drawn.smallestHeight = juce::jmin (drawn.smallestHeight, font.getHeight());
        ++drawn.glyphs;
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    Record drawn;
};

/** Paints `c` and what it contains, noting every glyph. */
inline NimbGlyphRecorder::Record nimbRecordPaint (juce::Component& c)
{
    NimbGlyphRecorder recorder (
        juce::Image (juce::Image::ARGB, juce::jmax (c.getWidth(), 1), juce::jmax (c.getHeight(), 1), true));
    {
        juce::Graphics g (recorder);
        c.paintEntireComponent (g, true);
    }
    return recorder.drawn;
}
