#include "NimbMessagePump.h"
#include "editor/NimbTicker.h"

#include <gtest/gtest.h>

// The window's tick arrives through the message thread's event loop at the
// rate asked for, follows a new rate, and stops at 0.
TEST (NimbTicker, TicksAtItsRateThroughTheEventLoopAndStops)
{
    int ticks = 0;
    NimbTicker ticker ([&ticks] { ++ticks; });
    const auto countFor = [&ticks] (int milliseconds)
    {
        ticks = 0;
        nimbPumpMessagesUntil ([] { return false; }, milliseconds);
        return ticks;
    };
    EXPECT_EQ (countFor (100), 0) << "no rate, no ticks";

    ticker.setRateHz (50);
    EXPECT_EQ (ticker.rateHz(), 50);
    EXPECT_NEAR (countFor (600), 30, 8);

    ticker.setRateHz (10);
    EXPECT_NEAR (countFor (600), 6, 3);

    ticker.setRateHz (0);
    EXPECT_EQ (countFor (200), 0);
}
