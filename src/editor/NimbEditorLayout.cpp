// The editor's layout (design canvas scaled as a whole) and painting.
#include "NimbEditor.h"

#include "NimbDrawing.h"
#include "NimbPalette.h"

using namespace NimbPalette;

namespace
{
/** The detail-panel area: a child placed here sits on the light panel plate. */
bool onDetailPlate (juce::Rectangle<int> design)
{
    return design.getX() >= 256 && design.getY() >= 246 && design.getY() <= 459;
}
} // namespace

void NimbEditor::resized()
{
    const auto scaling = juce::AffineTransform::scale (interfaceScale);
    for (auto& [child, design] : placements)
    {
        child->setBounds (design);
        child->setTransform (scaling);
    }
    navHome.setVisible (viewState.anyOpen());
    layoutActivityControls();
    layoutDetailPanels();

    for (auto& [child, design] : placements)
    {
        const auto light = child != &presetBrowser && child != &helpPanel && onDetailPlate (design);
        child->getProperties().set ("lightSurface", light);
        recolour (*child, light);
    }

    freezeButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff304956));
    freezeButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff304956));
    exportScene.setColour (juce::TextButton::textColourOffId, ivory);
}

void NimbEditor::recolour (juce::Component& child, bool light)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&child))
        slider->setColour (juce::Slider::textBoxTextColourId, ivory);
    else if (auto* label = dynamic_cast<juce::Label*> (&child))
        label->setColour (juce::Label::textColourId, light ? ivory : haze);
    else if (auto* textButton = dynamic_cast<juce::TextButton*> (&child))
    {
        textButton->setColour (juce::TextButton::textColourOffId, haze);
        textButton->setColour (juce::TextButton::textColourOnId, ivory);
    }
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&child))
    {
        toggle->setColour (juce::ToggleButton::textColourId, ivory);
        toggle->setColour (juce::ToggleButton::tickColourId, light ? ivory : sand);
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, haze);
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&child); box != nullptr && box != &interfaceScaleBox)
    {
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (light ? 0x18ffffff : 0xcc2b3b48));
        box->setColour (juce::ComboBox::textColourId, ivory);
        box->setColour (juce::ComboBox::arrowColourId, ivory);
        box->setColour (juce::ComboBox::outlineColourId, light ? haze.withAlpha (0.35f) : haze);
    }
}

void NimbEditor::paint (juce::Graphics& g)
{
    staticLayers.draw (g, getLocalBounds());
    g.addTransform (juce::AffineTransform::scale (interfaceScale));

    // The detail panels' contents arrive with their own components; the plate
    // already marks the open view. Refined Space and Motion are taller.
    if (viewState.anyOpen())
    {
        const auto tall = lastRefined && (viewState.sectionOpen[0] || viewState.sectionOpen[1]);
        panel (g, { 256.0f, 235.0f, 824.0f, tall ? 245.0f : 212.0f });
        paintDetailPanel (g);
    }

    paintActivity (g);

    // The caption sits on the photograph's dark lake shore, where the Freeze
    // button's own dark slate text would vanish; Haze keeps it readable.
    text (g, freezeCaption, { 39, 376, 200, 24 }, 11.0f, haze);
}
