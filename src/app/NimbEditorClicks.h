#pragma once

#include "editor/NimbEditor.h"

/** Presses the editor's button with this component name, as a click would
    (the tools drive the window by the names its children carry). */
inline void nimbClick (NimbEditor& editor, const juce::String& name)
{
    for (auto* child : editor.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
            if (button->onClick)
                button->onClick();
}
