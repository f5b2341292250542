// nimb-screenshots: renders the editor off-screen into PNG files, so the
// window can be looked at (and documented) without a desktop or a host.
// Components are painted into images with createComponentSnapshot; no
// native window is ever opened.
#include "NimbEditorClicks.h"
#include "editor/NimbEditor.h"
#include "editor/NimbLook.h"
#include "editor/text/NimbTooltips.h"
#include "state/NimbLibraryPreferences.h"

#include <iostream>

namespace
{
bool save (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old PNG is deleted first to get a fresh
    // one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const auto ok = out.openedOk() && png.writeImageToStream (image, out);
    // Each file gets one line on stdout; a failure is reported and returned but does not stop the
    // run.
    std::cout << (ok ? "wrote " : "FAILED ") << file.getFullPathName() << "\n";
    return ok;
}

juce::Image snapshot (NimbEditor& editor)
{
    // Running the timer callback by hand lets the editor pick up processor changes before
    // painting, since nothing else drives its timer here.
    editor.timerCallback();
    // Paints the whole editor at scale 1 into an image, with no window needed.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** The editor with the tooltip of the named child drawn where it appears
    when the mouse rests on that child's centre. */
juce::Image withTooltip (NimbEditor& editor, const juce::String& name, juce::Point<int> mouse)
{
    // The tooltip is drawn over a fresh snapshot at the bounds the look gives it for the caller's
    // mouse point; every child with this name gets its tooltip drawn.
    auto image = snapshot (editor);
    for (auto* child : editor.getChildren())
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (child); tip != nullptr && child->getName() == name)
        {
            NimbLook look;
            const auto text = tip->getTooltip();
            const auto bounds = look.getTooltipBounds (text, mouse, editor.getLocalBounds());
            juce::Graphics g (image);
            g.setOrigin (bounds.getPosition());
            look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
        }
    return image;
}

/** The named child's tooltip alone, drawn at 400 %, for a close look at how
    its Latin and Chinese runs sit together. */
juce::Image tooltipAt400 (NimbEditor& editor, const juce::String& name)
{
    for (auto* child : editor.getChildren())
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (child); tip != nullptr && child->getName() == name)
        {
            NimbLook look;
            const auto text = tip->getTooltip();
            // The mouse point is only a placeholder here: the bounds serve for the tooltip's size,
            // and drawing starts at 0,0 of the new image.
            const auto bounds = look.getTooltipBounds (text, {}, editor.getLocalBounds());
            // Drawing through a 4× transform into an image four times the size renders the tooltip
            // at full detail rather than enlarging pixels.
            juce::Image image (juce::Image::ARGB, bounds.getWidth() * 4, bounds.getHeight() * 4, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (4.0f));
            look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
            return image;
        }
    // When no child has that name, an empty image is returned.
    return {};
}
} // namespace

int main (int argc, char** argv)
{
    const char* usage = "usage: nimb-screenshots [FOLDER]\n"
                        "Renders the editor's views into PNG files in FOLDER (default docs/screenshots).\n";
    juce::String folder ("docs/screenshots");
    // At most one argument, the folder; any option other than help, or a second argument, ends the
    // run with code 2.
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            return 0;
        }
        if (arg.startsWith ("-") || i > 1)
        {
            std::cerr << "nimb-screenshots: unexpected argument \"" << arg << "\"\n" << usage;
            return 2;
        }
        folder = arg;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // Editors save their size as the user's default: keep that out of the
    // user's own library file.
    const juce::TemporaryFile library;
    // Preferences point at the temporary file for the whole run; TemporaryFile deletes it when
    // library goes out of scope at the end of main.
    NimbLibraryPreferences::setApplicationDataFolder (library.getFile());
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    dir.createDirectory();
    bool ok = true;

    // One processor serves every editor, so values and the scale set for one screenshot carry into
    // later ones; the scale is put back to 100 % below.
    NimbProcessor processor;
    // Each editor is created after its scale is set and destroyed before the next scale.
    for (auto percent : { 85, 100, 125, 150 })
    {
        processor.interfaceScale() = (float) percent / 100.0f;
        NimbEditor editor (processor);
        ok &= save (snapshot (editor), dir.getChildFile ("main-" + juce::String (percent) + ".png"));
    }

    {
        // The help at the smallest size, where its Chinese must stay legible.
        processor.interfaceScale() = 0.85f;
        NimbEditor editor (processor);
        nimbClick (editor, "pluginInfo");
        ok &= save (snapshot (editor), dir.getChildFile ("help-85.png"));
    }
    processor.interfaceScale() = 1.0f;
    {
        NimbEditor editor (processor);
        nimbClick (editor, "pluginInfo");
        ok &= save (snapshot (editor), dir.getChildFile ("help.png"));
        // brandAbout is clicked twice, to show the About view and then close it before the detail
        // panel opens.
        nimbClick (editor, "brandAbout");
        ok &= save (snapshot (editor), dir.getChildFile ("about.png"));
        nimbClick (editor, "brandAbout");
        nimbClick (editor, "expand0");
        ok &= save (snapshot (editor), dir.getChildFile ("detail-open.png"));
        nimbClick (editor, "navHome");
        ok &= save (withTooltip (editor, "transform", { 140, 560 }), dir.getChildFile ("tooltip.png"));
        ok &= save (tooltipAt400 (editor, "transform"), dir.getChildFile ("crop-tooltip-400.png"));
        nimbClick (editor, "navFinal0");
        // This capture does not go through snapshot(), so the timer callback is run here instead.
        editor.timerCallback();
        // A 320 × 160 area at scale 4.0 gives a 1280 × 640 image.
        ok &= save (editor.createComponentSnapshot ({ 470, 265, 320, 160 }, true, 4.0f),
                    dir.getChildFile ("crop-panel-labels-400.png"));
        nimbClick (editor, "navHome");
        // The mouse point lies near the editor's lower right, where getTooltipBounds has to fit
        // the tooltip within the editor's bounds.
        ok &= save (withTooltip (editor, "interfaceScale", { 1060, 730 }), dir.getChildFile ("tooltip-edge.png"));
    }
    {
        // Live feedback: a Flow on Tone, Follow on Drift, signal on the meters
        // and a clip on the right output channel.
        for (const auto& [id, value] : { std::pair{ "motion", 1.0f }, { "flow1Target", 3.0f }, { "flow1Depth", -0.5f },
                                         { "followTarget", 5.0f }, { "followDepth", -0.5f }, { "drift", 15.0f },
                                         { "shimmer", 0.4f }, { "filterOn", 1.0f } })
            processor.setValue (id, value);
        // The editor is created after the values are set; the peaks, modulation total and solo
        // flag are written afterwards and picked up by snapshot's timer call before painting.
        NimbEditor editor (processor);
        const float peaks[]{ 0.5f, 0.3f, 0.8f, 1.0f };
        for (int i = 0; i < 4; ++i)
            processor.audition().channelPeaks[i] = peaks[i];
        processor.modulationTotals()[3] = 0.2f;
        processor.audition().wetSolo = true;
        ok &= save (snapshot (editor), dir.getChildFile ("activity.png"));
    }
    {
        // Every detail panel, in Refined mode, then the Original short forms.
        NimbEditor editor (processor);
        // Each entry names a PNG and the clicks that open its panel; after each one the tour
        // clicks back to the home view, so every entry starts from the same place.
        const std::pair<const char*, std::vector<const char*>> tour[]{
            { "panel-transform", { "navTransform" } },
            { "panel-space-room", { "expand0" } },
            { "panel-space-swell", { "expand0", "spaceTab1" } },
            { "panel-motion-volume", { "expand1", "motionTab0" } },
            { "panel-motion-flow", { "expand1", "motionTab1" } },
            { "panel-motion-follow", { "expand1", "motionTab3" } },
            { "panel-tone", { "expand2" } },
            { "panel-shimmer", { "navShimmer" } },
            { "panel-drift", { "navDrift" } },
            { "panel-filter", { "navFinal0" } },
            { "panel-echo", { "navFinal1" } },
            { "panel-autopan", { "navFinal2" } },
            { "panel-rhythm", { "navStutter" } },
        };
        for (const auto& [file, clicks] : tour)
        {
            for (auto* name : clicks)
                nimbClick (editor, name);
            ok &= save (snapshot (editor), dir.getChildFile (juce::String (file) + ".png"));
            nimbClick (editor, "navHome");
        }
        // Steps to the next preset and opens the browser; the second presetMenu click closes it
        // again.
        nimbClick (editor, "nextPreset");
        nimbClick (editor, "presetMenu");
        ok &= save (snapshot (editor), dir.getChildFile ("preset-browser.png"));
        nimbClick (editor, "presetMenu");
        // With refined off the editor shows the Original short forms; the timer call applies that
        // before the next clicks.
        processor.setValue ("refined", 0.0f);
        processor.setValue ("tremoloEnabled", 0.0f);
        editor.timerCallback();
        for (const auto& [file, name] : { std::pair{ "panel-original-space", "expand0" },
                                          { "panel-original-motion", "expand1" },
                                          { "panel-original-shimmer", "navShimmer" },
                                          { "panel-stutter", "navStutter" } })
        {
            nimbClick (editor, name);
            ok &= save (snapshot (editor), dir.getChildFile (juce::String (file) + ".png"));
            nimbClick (editor, "navHome");
        }
    }
    // Exit code 1 if any file failed to write; every file is still attempted.
    return ok ? 0 : 1;
}
