// One full paint of the editor window with the software renderer, at 100 %
// and 150 %: what the 30 Hz refresh costs while the window is open.
#include "editor/NimbEditor.h"

#include <benchmark/benchmark.h>

static void editorPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    NimbProcessor processor;
    processor.interfaceScale() = (float) state.range (0) / 100.0f;
    NimbEditor editor (processor);
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.SetLabel (juce::String (editor.getWidth()).toStdString() + " x " +
                    juce::String (editor.getHeight()).toStdString());
}
BENCHMARK (editorPaint)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);

// What the cache of static layers saves on every tick: painting the picture,
// shades and captions from scratch at the window's size.
static void editorStaticLayers (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto scale = (float) state.range (0) / 100.0f;
    NimbProcessor processor;
    processor.interfaceScale() = scale;
    NimbEditor editor (processor); // loads the picture and the fonts
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        NimbBackdrop backdrop (editor.backdrop().picture());
        juce::Graphics g (image);
        backdrop.draw (g, image.getBounds());
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (editorStaticLayers)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);

/** Repeats one step of an open editor over a prepared processor. */
static void repeatOnEditor (benchmark::State& state, void (NimbEditor::*step)())
{
    const juce::ScopedJuceInitialiser_GUI gui;
    NimbProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    NimbEditor editor (processor);
    for (auto _ : state)
        (editor.*step)();
}

// One timer tick without painting, nothing having changed: reading the
// processor's published numbers and comparing them with the last ones.
static void editorTick (benchmark::State& state)
{
    repeatOnEditor (state, &NimbEditor::timerCallback);
}
BENCHMARK (editorTick)->Unit (benchmark::kMicrosecond);

// A tick after a change: the activity snapshot, every control's state,
// texts and tooltips rebuilt (the work every tick used to do).
static void editorRefresh (benchmark::State& state)
{
    repeatOnEditor (state, &NimbEditor::refresh);
}
BENCHMARK (editorRefresh)->Unit (benchmark::kMicrosecond);
