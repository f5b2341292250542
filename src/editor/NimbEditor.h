#pragma once

#include "../plugin/NimbProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in window. For now a plain parameter list so the sound can be
    played with; the scenic editor replaces its contents. */
class NimbEditor : public juce::AudioProcessorEditor
{
public:
    explicit NimbEditor (NimbProcessor& processor);
    void resized() override;

private:
    juce::GenericAudioProcessorEditor parameterList;
};
