#pragma once

#include "NimbOverlay.h"

/** Product information opened by the brand button: name, version, a one-line
    description in English and Traditional Chinese, the build's platform and
    where to find help. Closes with its Close button or Escape. */
class NimbAboutPanel : public NimbOverlay
{
public:
    NimbAboutPanel();

    void paint (juce::Graphics&) override;
    void resized() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbAboutPanel)
};
