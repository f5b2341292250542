#pragma once

#include <juce_core/juce_core.h>

/** A fresh folder for one test's files, deleted with everything in it. */
struct NimbTempFolder
{
    juce::File dir = juce::File::createTempFile ("nimb-test");
    NimbTempFolder() { dir.createDirectory(); }
    ~NimbTempFolder() { dir.deleteRecursively(); }
    juce::File operator/ (const juce::String& name) const { return dir.getChildFile (name); }
};
