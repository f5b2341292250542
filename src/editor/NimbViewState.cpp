/*
 * Keeps the editor's detail views mutually exclusive: each toggle reads its own view's next state
 * first, then clears every view with closeAll, then sets only its own.
 */
#include "NimbViewState.h"

void NimbViewState::closeAll() noexcept
{
    transformOpen = false;
    sectionOpen = {};
    rhythmOpen = false;
    pitchView = -1;
    finalView = -1;
}

bool NimbViewState::anyOpen() const noexcept
{
    return transformOpen || sectionOpen[0] || sectionOpen[1] || sectionOpen[2] || rhythmOpen || pitchView >= 0 ||
           finalView >= 0;
}

void NimbViewState::toggleTransform() noexcept
{
    const auto open = !transformOpen;
    closeAll();
    transformOpen = open;
}

void NimbViewState::toggleSection (int section) noexcept
{
    // An out-of-range section is ignored and leaves every view as it was.
    if (section < 0 || section > 2)
        return;
    const auto open = !sectionOpen[(std::size_t) section];
    closeAll();
    sectionOpen[(std::size_t) section] = open;
}

void NimbViewState::toggleRhythm() noexcept
{
    const auto open = !rhythmOpen;
    closeAll();
    rhythmOpen = open;
}

void NimbViewState::togglePitch (int view) noexcept
{
    // Example: with pitchView 0, togglePitch (0) gives -1 and closes it, while togglePitch (1)
    // switches straight to Drift.
    const auto next = pitchView == view ? -1 : view;
    closeAll();
    pitchView = next;
}

void NimbViewState::toggleFinal (int view) noexcept
{
    const auto next = finalView == view ? -1 : view;
    closeAll();
    finalView = next;
}
