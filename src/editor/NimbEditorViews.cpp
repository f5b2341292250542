// The editor's view state (which detail view is open) and its overlays
// (help, about, preset browser).
#include "NimbEditor.h"

void NimbEditor::changeView (std::function<void (NimbViewState&)> change)
{
    change (viewState);
    resized();
    refresh();
    repaint();
}

void NimbEditor::showViewOnButtons()
{
    navTransform.setToggleState (viewState.transformOpen, juce::dontSendNotification);
    for (size_t i = 0; i < sectionButtons.size(); ++i)
        sectionButtons[i].setToggleState (viewState.sectionOpen[i], juce::dontSendNotification);
    navShimmer.setToggleState (viewState.pitchView == 0, juce::dontSendNotification);
    navDrift.setToggleState (viewState.pitchView == 1, juce::dontSendNotification);
    for (size_t i = 0; i < finalButtons.size(); ++i)
        finalButtons[i].setToggleState (viewState.finalView == (int) i, juce::dontSendNotification);
    navStutter.setToggleState (viewState.rhythmOpen, juce::dontSendNotification);
    navHome.setToggleState (false, juce::dontSendNotification);
}

void NimbEditor::toggleOverlay (juce::Component& overlay)
{
    const auto show = !overlay.isVisible();
    if (show)
    {
        // One overlay at a time: help, about and the browser share the centre.
        for (auto* other : { static_cast<juce::Component*> (&helpPanel), static_cast<juce::Component*> (&aboutPanel),
                             static_cast<juce::Component*> (&presetBrowser) })
            if (other != &overlay)
                other->setVisible (false);
    }
    overlay.setVisible (show);
    if (show)
    {
        overlay.toFront (false);
        if (overlay.isShowing())
            overlay.grabKeyboardFocus();
    }
}

void NimbEditor::showPresetMenu()
{
    helpPanel.setVisible (false);
    const auto show = !presetBrowser.isVisible();
    if (show)
        presetBrowser.refresh(); // new recent files and the loaded preset
    presetBrowser.setVisible (show);
    if (show)
    {
        presetBrowser.toFront (false);
        if (presetBrowser.isShowing())
            presetBrowser.focusSearch();
    }
}

void NimbEditor::mouseDown (const juce::MouseEvent& e)
{
    // A click anywhere outside the browser closes it; the menu button itself
    // toggles it in its click handler, so it is left alone here.
    auto* target = e.originalComponent;
    if (presetBrowser.isVisible() && target != &presetMenu && target != &presetBrowser &&
        !presetBrowser.isParentOf (target))
        presetBrowser.setVisible (false);
}

void NimbEditor::mouseEnter (const juce::MouseEvent&)
{
    if (tooltipWindow != nullptr)
        return;
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 600);
    tooltipWindow->setOpaque (false);
    tooltipWindow->setTransform ({}); // the tips keep their own size at every scale
}

void NimbEditor::mouseExit (const juce::MouseEvent&)
{
    // Moving between children passes through here too; the pointer has
    // already arrived wherever it went.
    if (!isMouseOver (true))
        tooltipWindow.reset();
}
