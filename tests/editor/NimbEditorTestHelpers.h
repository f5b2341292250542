#pragma once

#include "editor/NimbEditor.h"

#include <gtest/gtest.h>

// Finding and clicking the editor's children by component name, as a user
// would find them by their label.
template <typename Type = juce::Component> Type* findChild (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            if (auto* typed = dynamic_cast<Type*> (child))
                return typed;
    return nullptr;
}

inline void click (juce::Component& parent, const juce::String& name)
{
    auto* button = findChild<juce::Button> (parent, name);
    ASSERT_NE (button, nullptr) << name.toStdString();
    ASSERT_TRUE (button->onClick != nullptr) << name.toStdString();
    button->onClick();
}

/** A mouse press on `target`, delivered the way the editor sees a click on
    any of its children (it listens to all of them). */
inline void pressOn (NimbEditor& editor, juce::Component& target)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event (source, {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    editor.mouseDown (event);
}

/** Catches repaint requests: JUCE tells a component's cached image about
    every area invalidated in it, children's areas included. */
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add ({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}
};
