#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One entry of the built-in manual: a heading and the same paragraph in
// English and in Traditional Chinese.
struct NimbHelpItem
{
    juce::String title;
    juce::String english;
    juce::String chinese;
};

// The manual's ten page names, in page order (also the page buttons' texts).
extern const juce::StringArray nimbHelpNames;

// The items of one page. Any index outside 0..8 gives the last page
// ("Freeze & export"), so a stale or bad index still shows real content.
std::vector<NimbHelpItem> nimbHelpItems (int page);

// Texts of the about panel, in display order. `platform` names the build this
// binary belongs to, so it never claims a format that was not built.
struct NimbAboutText
{
    juce::String title;        // "NIMB"
    juce::String version;      // "Veltra Audio / Version ..."
    juce::String english;      // one-line product description
    juce::String chinese;      // its Traditional Chinese line
    juce::String platform;     // operating system and plug-in formats
    juce::String helpEnglish;  // where to find help
    juce::String helpChinese;
};

NimbAboutText nimbAboutText();

// Tooltip of the about panel's Close button (English, line break, Chinese).
juce::String nimbAboutCloseTip();
