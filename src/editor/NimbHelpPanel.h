#pragma once

#include "NimbOverlay.h"
#include "text/NimbHelpText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The built-in manual: ten page buttons on the left, the page's items
    (title, English paragraph, Traditional Chinese paragraph) in a scrolling
    column on the right. Closes with its Close button or Escape. */
class NimbHelpPanel : public NimbOverlay
{
public:
    /** The scrolling column: one text layout per item of the current page. */
    class Content : public juce::Component
    {
    public:
        void setItems (std::vector<NimbHelpItem> newItems) { items = std::move (newItems); }
        /** Lays every item out at `width` and sizes the column to hold them. */
        void arrange (int width);
        void paint (juce::Graphics&) override;

    private:
        std::vector<NimbHelpItem> items;
        std::vector<juce::TextLayout> layouts;
    };

    NimbHelpPanel();

    void showPage (int page);
    int currentPage() const noexcept { return page; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Viewport& viewport() noexcept { return scroller; }
    Content& content() noexcept { return column; }

private:
    void arrangeContent();

    std::vector<std::unique_ptr<juce::TextButton>> pageButtons;
    juce::Viewport scroller;
    Content column;
    int page = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbHelpPanel)
};
