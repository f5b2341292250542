#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's embedded typefaces, built once from the plug-in's binary data.
    Lato stands in for "Avenir Next", GFS Didot for "Didot", and a Traditional
    Chinese subset of Noto Sans CJK draws every Chinese run: JUCE 7 on Linux
    draws an empty box for a glyph its font lacks instead of falling back, so
    each run of text must go to a typeface that really has its characters. */
struct NimbFonts
{
    static juce::Font lyrical (float height);     ///< "Avenir Next" plain
    static juce::Font lyricalBold (float height); ///< "Avenir Next" bold
    static juce::Font didot (float height);       ///< "Didot"
    /** The Chinese face, sized so its characters have the same em size as
        `lyrical (height)` (Lato's em is its height). */
    static juce::Font cjk (float height);

    /** True for CJK text, CJK punctuation and full-width forms (U+2E80 on).
        Everything below that the program writes is covered by Lato (its
        arrows, dashes, "×", "·" and "−" included). */
    static bool needsCjk (juce::juce_wchar c) noexcept { return c >= 0x2e80; }
    static bool needsCjk (const juce::String& text) noexcept;

    /** The Latin font unless the text holds a character only the CJK face has. */
    static juce::Font forText (const juce::String& text, float height);

    /** Appends text to an attributed string, split into runs so Latin runs use
        `latin` and Chinese runs the CJK face at `cjkHeight`. */
    static void append (juce::AttributedString& target, const juce::String& text, const juce::Font& latin,
                        float cjkHeight, juce::Colour colour);

    /** Lays mixed text out at `maxWidth` with every run of a line on one
        baseline. */
    static juce::TextLayout layOut (const juce::AttributedString& text, float maxWidth);
};
