#include "NimbHistory.h"

namespace
{
/** Clips match when they hold the same audio. The engine republishes a
    restored clip as a new object with identical samples, so identity alone
    would turn every later no-change gesture into an undo step. */
bool sameClip (const NimbClipPtr& a, const NimbClipPtr& b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return a->sampleRate == b->sampleRate && a->length == b->length
           && a->channels[0] == b->channels[0] && a->channels[1] == b->channels[1];
}
} // namespace

NimbHistory::NimbHistory (NimbSoundAccess& s, NimbIdentityHolder& i)
    : sound (s), identity (i)
{
}

NimbHistory::Snapshot NimbHistory::capture() const
{
    const juce::ScopedLock sl (lock);
    Snapshot s;
    s.values = sound.currentValues();
    s.preset = identity.identity();
    s.frozen = sound.frozenClip();
    s.side = comparisonSide.load();
    return s;
}

bool NimbHistory::same (const Snapshot& a, const Snapshot& b)
{
    return a.values == b.values && a.preset == b.preset && sameClip (a.frozen, b.frozen) && a.side == b.side;
}

void NimbHistory::programEdit (const std::function<void()>& change)
{
    const juce::ScopedLock sl (lock);
    const bool wasApplying = std::exchange (applyingChange, true);
    change();
    applyingChange = wasApplying;
}

void NimbHistory::recordedEdit (const std::function<void()>& change)
{
    const juce::ScopedLock sl (lock);
    const auto before = capture();
    programEdit (change);
    commitBefore (before);
}

void NimbHistory::commitBefore (const Snapshot& before)
{
    const juce::ScopedLock sl (lock);
    if (same (before, capture()))
        return;
    undoStack.push_back (before);
    if ((int) undoStack.size() > maximumUndoSteps)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
}

void NimbHistory::gestureChanged (bool starting)
{
    // Only the user's own gestures count; host automation arrives elsewhere.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    // JUCE calls this holding the parameter's listener lock, and a host
    // thread restoring the state holds the edit lock while it writes
    // parameters (taking that same listener lock): waiting for the edit lock
    // here could deadlock. When it is busy the gesture is counted but not
    // recorded.
    const juce::ScopedTryLock sl (lock);
    if (sl.isLocked() && applyingChange)
        return;

    if (starting)
    {
        if (gestureDepth.fetch_add (1) == 0)
        {
            gestureLost.store (! sl.isLocked());
            if (sl.isLocked())
                gestureStart = capture();
        }
        return;
    }

    int depth = gestureDepth.load();
    while (depth > 0 && ! gestureDepth.compare_exchange_weak (depth, depth - 1)) {}
    if (depth == 1 && ! gestureLost.exchange (false) && sl.isLocked())
        commitBefore (gestureStart);
}

void NimbHistory::storeActiveSlot()
{
    comparisons[(size_t) comparisonSide.load()] = capture();
}

void NimbHistory::applySnapshot (const Snapshot& snapshot, bool keepMix)
{
    const juce::ScopedLock sl (lock);
    storeActiveSlot();
    programEdit ([&]
    {
        for (const auto& [id, value] : snapshot.values)
            if (! (keepMix && id == "mix"))
                sound.setValue (id, value);

        identity.setIdentity (snapshot.preset);
        comparisonSide.store (snapshot.side > 0 ? 1 : 0);
        sound.restoreFrozen (snapshot.frozen);
        sound.restartMatch();
        storeActiveSlot();
    });
}

bool NimbHistory::canUndo() const
{
    const juce::ScopedLock sl (lock);
    return ! undoStack.empty();
}

bool NimbHistory::canRedo() const
{
    const juce::ScopedLock sl (lock);
    return ! redoStack.empty();
}

void NimbHistory::undo()
{
    stepHistory (undoStack, redoStack);
}

void NimbHistory::redo()
{
    stepHistory (redoStack, undoStack);
}

void NimbHistory::stepHistory (std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    const juce::ScopedLock sl (lock);
    if (from.empty())
        return;
    const auto step = from.back();
    from.pop_back();
    to.push_back (capture()); // no trimming here: the step only moves between the stacks
    // Undo and redo restore Mix too, whatever Mix Lock says: they return to what was.
    applySnapshot (step, false);
}

void NimbHistory::selectComparison (int side)
{
    const juce::ScopedLock sl (lock);
    const int target = side > 0 ? 1 : 0;
    const int current = comparisonSide.load();
    if (target == current)
        return;

    const auto now = capture();
    comparisons[(size_t) current] = now;
    if (comparisons[(size_t) target].values.empty())
    {
        comparisons[(size_t) target] = now;
        comparisons[(size_t) target].side = target;
        sound.setLearnedMatch (target, sound.learnedMatch (current));
    }
    applySnapshot (Snapshot (comparisons[(size_t) target]), mixLock.load());
    commitBefore (now);
}

void NimbHistory::copyComparison()
{
    const juce::ScopedLock sl (lock);
    const int current = comparisonSide.load();
    const int other = 1 - current;
    sound.setLearnedMatch (other, sound.learnedMatch (current));
    comparisons[(size_t) other] = capture();
    comparisons[(size_t) other].side = other;
}

void NimbHistory::setRhythmMode (int mode)
{
    recordedEdit ([&]
    {
        sound.setValue ("tremoloEnabled", mode == 3 ? 1.0f : 0.0f);
        if (mode != 3)
            sound.setValue ("stutterMode", mode >= 2 ? 1.0f : 0.0f);
    });
}

std::array<NimbHistory::Snapshot, 2> NimbHistory::slotsToSave()
{
    const juce::ScopedLock sl (lock);
    storeActiveSlot();
    return comparisons;
}

void NimbHistory::restore (bool mixLocked, int side, std::array<Snapshot, 2> slots)
{
    const juce::ScopedLock sl (lock);
    undoStack.clear();
    redoStack.clear();
    gestureDepth.store (0);
    mixLock.store (mixLocked);
    comparisonSide.store (side > 0 ? 1 : 0);
    comparisons = std::move (slots);
    storeActiveSlot();
}
