#include "NimbEditor.h"

NimbEditor::NimbEditor (NimbProcessor& processor)
    : juce::AudioProcessorEditor (processor), parameterList (processor)
{
    addAndMakeVisible (parameterList);
    setSize (1120, 760);
}

void NimbEditor::resized()
{
    parameterList.setBounds (getLocalBounds());
}
