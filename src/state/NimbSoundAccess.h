#pragma once

#include "../engine/NimbClip.h"
#include "NimbValueList.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <vector>

/** The listening settings a project keeps besides its parameters: the host's
    last tempo, the audition switches and each comparison slot's learned
    level match (dB). */
struct NimbListening
{
    double hostTempo = 120.0;
    bool bypass = false;
    bool wetSolo = false;
    bool levelMatch = false;
    std::array<float, 2> learned { 0.0f, 0.0f };
};

/** What the state services may reach of the live instance: its parameters in
    their own units, the held audio and the listening settings. The processor
    implements it, so history, presets, the state document and the scene
    export never depend on the processor itself. Message thread, or a host
    thread saving and restoring state; never the audio thread. */
class NimbSoundAccess
{
public:
    virtual ~NimbSoundAccess() = default;

    /** Every ranged parameter, in the host's index order. */
    virtual std::vector<juce::RangedAudioParameter*> rangedParameters() const = 0;
    /** The parameter with this ID, or null. */
    virtual juce::RangedAudioParameter* findParameter (const juce::String& id) const = 0;
    /** A parameter's current value in its own units (0 for an unknown ID). */
    virtual float parameterValue (const juce::String& id) const = 0;
    /** Writes one parameter in its own units inside a gesture of its own. */
    virtual void setValue (const juce::String& id, float value) = 0;

    /** The parameter tree as the host state stores it. */
    virtual juce::ValueTree parameterState() = 0;
    /** Applies a checked parameter tree (one valid entry per parameter). */
    virtual void replaceParameterState (const juce::ValueTree& tree) = 0;

    /** The held audio, or null when nothing is held. */
    virtual NimbClipPtr frozenClip() const = 0;
    /** Schedules a clip to become the held audio (null releases it). */
    virtual void restoreFrozen (NimbClipPtr clip) = 0;

    virtual NimbListening listening() const = 0;
    /** Applies restored settings; the level match starts afresh. */
    virtual void setListening (const NimbListening& settings) = 0;
    /** Slot A (0) or B (1). Writing a gain does not restart the match. */
    virtual float learnedMatch (int side) const = 0;
    virtual void setLearnedMatch (int side, float decibels) = 0;
    /** Makes the audition stage take the learned gains afresh. */
    virtual void restartMatch() = 0;
    /** The editor's zoom, which the library file and the project both keep. */
    virtual float editorScale() const = 0;
    virtual void setEditorScale (float scale) = 0;

    /** Every ranged parameter's current value, in parameter order. */
    NimbValueList currentValues() const;
    /** Every ranged parameter at its default, in parameter order. */
    NimbValueList defaultValues() const;
};

/** A parameter's default in its own units. */
float nimbDefaultOf (const juce::RangedAudioParameter& parameter);
