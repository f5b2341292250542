#pragma once

#include <array>
#include <cstddef>

/** Which detail view of the editor is open. At most one is: the Transform
    details, one of the Space/Motion/Tone sections, the Rhythm details, one of
    Shimmer/Drift, or one of the final effects. Each toggle opens its view and
    closes every other, or closes its view when it was already open. The tab
    choices of Space and Motion survive closing their section. */
struct NimbViewState
{
    bool transformOpen = false;
    std::array<bool, 3> sectionOpen{}; ///< Space, Motion, Tone
    bool rhythmOpen = false;
    int pitchView = -1; ///< -1 none, 0 Shimmer, 1 Drift
    int finalView = -1; ///< -1 none, 0 Filter, 1 Echo, 2 Auto Pan
    int spaceTab = 0;   ///< 0..1
    int motionTab = 0;  ///< 0..3

    void closeAll() noexcept;
    bool anyOpen() const noexcept;

    void toggleTransform() noexcept;
    void toggleSection (int section) noexcept;
    void toggleRhythm() noexcept;
    void togglePitch (int view) noexcept;
    void toggleFinal (int view) noexcept;
};
