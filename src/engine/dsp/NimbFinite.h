#pragma once

#include <cmath>

/** Guards for values that must stay finite: a NaN or an infinity that
    reaches a smoother, a phase or a feedback loop would stay there for good. */
namespace NimbFinite
{
/** True when every value is finite. */
template <typename... Values>
inline bool all (Values... values) noexcept
{
    return (std::isfinite (values) && ...);
}

/** True when every element of each array is finite. */
template <typename... Arrays>
inline bool allIn (const Arrays&... arrays) noexcept
{
    const auto finiteArray = [] (const auto& a)
    {
        for (const auto& v : a)
            if (! std::isfinite (v))
                return false;
        return true;
    };
    return (finiteArray (arrays) && ...);
}

/** Sets a smoother's target unless the value is broken, in which case the
    previous target stays. */
template <typename Smoother>
inline void setTargetIfFinite (Smoother& smoother, float value) noexcept
{
    if (std::isfinite (value))
        smoother.setTargetValue (value);
}
} // namespace NimbFinite
