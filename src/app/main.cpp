// nimb-render: renders audio through Nimb offline.
#include "NimbRender.h"
#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceSystem; // the processor and its parameters expect a message manager
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // No arguments prints usage and exits with 2; an explicit help request exits with 0, wherever
    // it sits on the line.
    if (arguments.isEmpty() || arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << NimbRender::usage();
        return arguments.isEmpty() ? 2 : 0;
    }

    NimbRender::Options options;
    if (auto parsed = NimbRender::parse (arguments, options); parsed.failed())
    {
        std::cerr << "nimb-render: " << parsed.getErrorMessage() << "\n";
        return 2;
    }
    if (options.listParams || options.listPresets)
    {
        // --list-params wins when both lists are asked for.
        std::cout << (options.listParams ? NimbRender::parameterList() : NimbRender::presetList());
        return 0;
    }

    const bool terminal = isatty (STDERR_FILENO) != 0;
    int shown = -1;
    // Redraws a 25-character bar only when stderr is a terminal and the whole percent changes: 57
    // % shows 14 '#' then 11 spaces.
    auto progress = [&] (double done)
    {
        const int percent = (int) (done * 100.0);
        if (! terminal || percent == shown)
            return;
        shown = percent;
        const int filled = percent / 4;
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (25 - filled), ' ') << "] "
                  << percent << "%" << std::flush;
    };

    const auto result = NimbRender::render (options, progress);
    // Ends the bar's line only if a bar was drawn.
    if (terminal && shown >= 0)
        std::cerr << "\n";
    if (result.failed())
    {
        std::cerr << "nimb-render: " << result.getErrorMessage() << "\n";
        return 1;
    }
    // On success only the output path goes to stdout; render failures exit with 1 and parse errors
    // with 2.
    std::cout << options.output.getFullPathName() << "\n";
    return 0;
}
