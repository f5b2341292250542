#include "NimbFonts.h"

#include <NimbBinaryData.h>

namespace
{
enum Face
{
    latoRegular,
    latoBold,
    gfsDidot,
    cjkSubset
};

juce::Typeface::Ptr load (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Built on first use and kept for the life of the program: typefaces are
// shared, reference-counted and immutable, so every editor window reuses them.
const juce::Typeface::Ptr& typeface (Face face)
{
    static const juce::Typeface::Ptr faces[]{
        load (NimbBinary::LatoRegular_ttf, NimbBinary::LatoRegular_ttfSize),
        load (NimbBinary::LatoBold_ttf, NimbBinary::LatoBold_ttfSize),
        load (NimbBinary::GFSDidot_otf, NimbBinary::GFSDidot_otfSize),
        load (NimbBinary::NimbCJKTCSubset_otf, NimbBinary::NimbCJKTCSubset_otfSize),
    };
    return faces[face];
}

juce::Font sized (Face face, float height)
{
    return juce::Font (typeface (face)).withHeight (height);
}
} // namespace

juce::Font NimbFonts::lyrical (float height)
{
    return sized (latoRegular, height);
}

juce::Font NimbFonts::lyricalBold (float height)
{
    return sized (latoBold, height);
}

juce::Font NimbFonts::didot (float height)
{
    return sized (gfsDidot, height);
}

juce::Font NimbFonts::cjk (float height)
{
    // JUCE sizes a font by its whole line, ascent plus descent as FreeType
    // reports them. Lato asks for its typographic metrics (USE_TYPO_METRICS),
    // a line of exactly 1 em; Noto Sans CJK's line is 1.160 + 0.288 = 1.448 em.
    // Scaling by the ratio gives both the same em size, so a Chinese
    // character stands about 1.2 times a capital's height, as in a CJK face's
    // own Latin letters.
    constexpr float cjkLinePerLatinLine = 1.448f;
    return sized (cjkSubset, height * cjkLinePerLatinLine);
}

bool NimbFonts::needsCjk (const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (needsCjk (p.getAndAdvance()))
            return true;
    return false;
}

juce::Font NimbFonts::forText (const juce::String& text, float height)
{
    return needsCjk (text) ? cjk (height) : lyrical (height);
}

namespace
{
/** Closing punctuation that must not start a line, so it stays with the
    character before it. */
bool staysWithPrevious (juce::juce_wchar c) noexcept
{
    return juce::String::fromUTF8 ("，。、；：？！）」』》〉】…％").containsChar (c);
}
} // namespace

void NimbFonts::append (juce::AttributedString& target, const juce::String& text, const juce::Font& latin,
                        float cjkHeight, juce::Colour colour)
{
    // AttributedString merges neighbouring runs with equal fonts, which would
    // undo the per-character runs below; every other Chinese run therefore
    // gets a font 1/1000 px taller, an invisible difference.
    const juce::Font chinese[]{ cjk (cjkHeight), cjk (cjkHeight + 0.001f) };
    int chineseRuns = 0;
    auto runStart = text.getCharPointer();
    auto p = runStart;
    bool runIsCjk = false;

    auto flush = [&] (juce::CharPointer_UTF8 end)
    {
        if (end.getAddress() > runStart.getAddress())
            target.append (juce::String (runStart, end), runIsCjk ? chinese[chineseRuns++ % 2] : latin, colour);
        runStart = end;
    };

    // JUCE wraps lines only between whitespace-separated tokens, and each
    // appended run is tokenised on its own. Chinese has no spaces, so every
    // Chinese character becomes its own run (closing punctuation stays with
    // the character before it) and a Chinese line can wrap anywhere. Spaces
    // join the run they are in.
    //
    // A line break is a run of its own in a hair-thin font: JUCE 7 measures
    // it with the font's missing-glyph width and, when it ends a run, treats
    // it like a word, so a line that just fits would otherwise wrap once more
    // and leave an empty line.
    while (!p.isEmpty())
    {
        const auto here = p;
        const auto c = p.getAndAdvance();
        if (c == ' ')
            continue;
        if (c == '\n')
        {
            flush (here);
            target.append ("\n", latin.withHorizontalScale (0.001f), colour);
            runStart = p;
            continue;
        }
        const auto isCjk = needsCjk (c);
        if (isCjk != runIsCjk || (isCjk && !staysWithPrevious (c)))
        {
            flush (here);
            runIsCjk = isCjk;
        }
    }
    flush (p);
}

juce::TextLayout NimbFonts::layOut (const juce::AttributedString& text, float maxWidth)
{
    juce::TextLayout layout;
    layout.createLayout (text, maxWidth);

    // JUCE 7 hangs each run from the top of its line by that run's own
    // ascent, so Latin words (Lato's ascent is 0.99 em) would sit higher than
    // the Chinese around them (1.16 em). Every glyph of a line goes onto one
    // baseline instead: the line's largest ascent below its top.
    for (auto& line : layout)
    {
        const juce::TextLayout::Run* first = nullptr;
        for (auto* run : line.runs)
            if (!run->glyphs.isEmpty())
            {
                first = run;
                break;
            }
        if (first == nullptr)
            continue;
        const auto top = line.lineOrigin.y + first->glyphs.getReference (0).anchor.y - first->font.getAscent();
        line.lineOrigin.y = top + line.ascent;
        for (auto* run : line.runs)
            for (auto& glyph : run->glyphs)
                glyph.anchor.y = 0.0f;
    }
    layout.recalculateSize();
    return layout;
}
