#pragma once

#include <juce_core/juce_core.h>

#include <array>

// One row of the tooltip translation table: an English tooltip exactly as the
// editor sets it, and its Traditional Chinese line. Both are UTF-8 literals;
// keeping them as plain pointers lets the table be built at compile time.
struct NimbTipRow
{
    const char* english;
    const char* chinese;
};

// Every fixed English tooltip of the editor (main knobs, header and footer
// buttons, the default tooltips of choice boxes and switches, tab buttons and
// the detail knobs, whose labels double as their tooltips).
extern const std::array<NimbTipRow, 95> nimbTipTable;

// Every tooltip passes through here to gain its Traditional Chinese line:
// the English text, a line break, the Chinese text. Texts built at run time
// (preset names, Freeze status, route buttons, meters) are recognised by
// their fixed parts; anything unknown comes back unchanged.
juce::String nimbTip (const juce::String& english);
