#pragma once

#include "NimbPresetIdentity.h"
#include "NimbSoundAccess.h"

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/** The instance's own edit history, independent of the host's undo: undo and
    redo of the user's gestures and of the program's edits, the A/B
    comparison slots and Mix Lock.

    Its lock is the edit lock: every edit the program makes (a preset load, a
    slot switch, a state restore) runs inside it, so edits never interleave
    and their parameter writes are not taken for the user's gestures. It is
    never taken on the audio thread, which reads only the atomics. */
class NimbHistory
{
public:
    /** Everything a user would call "the sound": the unit of undo/redo and of
        the A/B slots. The clip is shared, never copied. */
    struct Snapshot
    {
        NimbValueList values;
        NimbPresetIdentity preset;
        NimbClipPtr frozen;
        int side = 0;
    };

    NimbHistory (NimbSoundAccess& sound, NimbIdentityHolder& identity);

    static constexpr int maximumUndoSteps = 100;

    /** The live sound. */
    Snapshot capture() const;
    /** Equal lists, identity and side; clips count as equal when they are the
        same object or hold the same audio (a restored clip comes back from
        the engine as a new object). */
    static bool same (const Snapshot& a, const Snapshot& b);

    /** Runs `change` as one edit of the program's own: no other edit starts
        meanwhile and no gesture inside it is recorded. */
    void programEdit (const std::function<void()>& change);
    /** The same, recorded as one undo step when the sound differs afterwards. */
    void recordedEdit (const std::function<void()>& change);

    /** A parameter gesture starts or ends; only the user's own gestures on
        the message thread count. Called under the parameter's listener lock. */
    void gestureChanged (bool starting);

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    /** The comparison slot being heard: 0 for A, 1 for B. Any thread. */
    int side() const noexcept { return comparisonSide.load(); }
    /** Side above 0 means B, otherwise A. */
    void selectComparison (int side);
    /** Copies the slot being heard over the other one, without applying it. */
    void copyComparison();

    /** Under Mix Lock, preset loads and slot switches leave Mix alone. */
    bool mixLocked() const noexcept { return mixLock.load(); }
    void setMixLocked (bool locked) noexcept { mixLock.store (locked); }

    /** Rhythm modes 1 Repeat, 2 Gate, 3 Tremolo, as one undo step. */
    void setRhythmMode (int mode);

    /** The slots as saved: the live sound stored into the one being heard,
        empty slots (no values) where nothing was stored yet. */
    std::array<Snapshot, 2> slotsToSave();
    /** A restored project: no undo steps, its slots, side and Mix Lock. */
    void restore (bool mixLocked, int side, std::array<Snapshot, 2> slots);

private:
    void commitBefore (const Snapshot& before);
    void applySnapshot (const Snapshot& snapshot, bool keepMix);
    void storeActiveSlot();
    void stepHistory (std::vector<Snapshot>& from, std::vector<Snapshot>& to);

    NimbSoundAccess& sound;
    NimbIdentityHolder& identity;

    juce::CriticalSection lock;
    /** On while the program itself writes parameters, so its gestures are not recorded. */
    bool applyingChange = false;
    std::array<Snapshot, 2> comparisons;
    std::vector<Snapshot> undoStack, redoStack;
    Snapshot gestureStart;
    /** Open gestures; atomic because a state restore on a host thread resets it. */
    std::atomic<int> gestureDepth { 0 };
    /** The open gesture began while the lock was busy: it records no step. */
    std::atomic<bool> gestureLost { false };
    std::atomic<int> comparisonSide { 0 };
    std::atomic<bool> mixLock { false };

    JUCE_DECLARE_NON_COPYABLE (NimbHistory)
};
