// Undo/redo of gestures and the A/B comparison slots: the processor's own
// edit history, independent of the host's undo.
#include "../plugin/NimbProcessor.h"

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

NimbValueList NimbProcessor::currentValues() const
{
    NimbValueList values;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.emplace_back (ranged->paramID, parameterValue (ranged->paramID));
    return values;
}

void NimbProcessor::setValue (const juce::String& id, float value)
{
    if (auto* parameter = parameters.getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

NimbProcessor::Snapshot NimbProcessor::capture() const
{
    Snapshot s;
    s.values = currentValues();
    s.reference = presetReference;
    s.frozen = frozenClip();
    s.name = userPresetName;
    s.path = userPresetPath;
    s.factory = selectedPreset.load();
    s.side = comparisonSide.load();
    return s;
}

bool NimbProcessor::same (const Snapshot& a, const Snapshot& b)
{
    return a.values == b.values && a.reference == b.reference && sameClip (a.frozen, b.frozen)
           && a.name == b.name && a.path == b.path && a.factory == b.factory && a.side == b.side;
}

void NimbProcessor::commitBefore (const Snapshot& before)
{
    const juce::ScopedLock sl (stateLock);
    if (same (before, capture()))
        return;
    undoStack.push_back (before);
    if ((int) undoStack.size() > maximumUndoSteps)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
}

void NimbProcessor::parameterGestureChanged (int, bool starting)
{
    // Only the user's own gestures count; host automation arrives elsewhere.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    // JUCE calls this holding the parameter's listener lock, and a host
    // thread restoring the state holds stateLock while it writes parameters
    // (taking that same listener lock): waiting for stateLock here could
    // deadlock. When it is busy the gesture is counted but not recorded.
    const juce::ScopedTryLock sl (stateLock);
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

void NimbProcessor::storeActiveSlot()
{
    comparisons[(size_t) comparisonSide.load()] = capture();
}

void NimbProcessor::applySnapshot (const Snapshot& snapshot, bool keepMix)
{
    const juce::ScopedLock sl (stateLock);
    storeActiveSlot();
    const bool wasApplying = std::exchange (applyingChange, true);

    for (const auto& [id, value] : snapshot.values)
        if (! (keepMix && id == "mix"))
            setValue (id, value);

    userPresetName = snapshot.name;
    userPresetPath = snapshot.path;
    presetReference = snapshot.reference;
    selectedPreset.store (snapshot.factory);
    comparisonSide.store (snapshot.side > 0 ? 1 : 0);
    restoreFrozen (snapshot.frozen);
    ++audition.matchGeneration;

    storeActiveSlot();
    applyingChange = wasApplying;
}

bool NimbProcessor::canUndo() const
{
    const juce::ScopedLock sl (stateLock);
    return ! undoStack.empty();
}

bool NimbProcessor::canRedo() const
{
    const juce::ScopedLock sl (stateLock);
    return ! redoStack.empty();
}

void NimbProcessor::undoEdit()
{
    stepHistory (undoStack, redoStack);
}

void NimbProcessor::redoEdit()
{
    stepHistory (redoStack, undoStack);
}

void NimbProcessor::stepHistory (std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    const juce::ScopedLock sl (stateLock);
    if (from.empty())
        return;
    const auto step = from.back();
    from.pop_back();
    to.push_back (capture()); // no trimming here: the step only moves between the stacks
    // Undo and redo restore Mix too, whatever Mix Lock says: they return to what was.
    applySnapshot (step, false);
}

void NimbProcessor::selectComparison (int side)
{
    const juce::ScopedLock sl (stateLock);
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
        audition.learned[target].store (audition.learned[current].load());
    }
    applySnapshot (Snapshot (comparisons[(size_t) target]), mixLocked.load());
    commitBefore (now);
}

void NimbProcessor::copyComparison()
{
    const juce::ScopedLock sl (stateLock);
    const int current = comparisonSide.load();
    const int other = 1 - current;
    audition.learned[other].store (audition.learned[current].load());
    comparisons[(size_t) other] = capture();
    comparisons[(size_t) other].side = other;
}

void NimbProcessor::setRhythmMode (int mode)
{
    const juce::ScopedLock sl (stateLock);
    const auto before = capture();
    const bool wasApplying = std::exchange (applyingChange, true);
    setValue ("tremoloEnabled", mode == 3 ? 1.0f : 0.0f);
    if (mode != 3)
        setValue ("stutterMode", mode >= 2 ? 1.0f : 0.0f);
    commitBefore (before);
    applyingChange = wasApplying;
}
