#include "NimbTicker.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/timerfd.h>
 #include <unistd.h>
#endif

#include <cstdint>

/** The timer descriptor. The event loop may still hold the callback for a
    moment after the ticker is gone (it calls a batch of ready descriptors
    together), so the callback holds this only weakly. */
struct NimbTicker::Descriptor
{
    int fd = -1;
    std::function<void()> onTick;

    ~Descriptor()
    {
#if JUCE_LINUX || JUCE_BSD
        if (fd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            close (fd);
        }
#endif
    }
};

NimbTicker::NimbTicker (std::function<void()> tick)
    : onTick (std::move (tick))
{
    fallback.onTick = onTick;
#if JUCE_LINUX || JUCE_BSD
    const auto fd = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return;
    descriptor = std::make_shared<Descriptor>();
    descriptor->fd = fd;
    descriptor->onTick = onTick;
    juce::LinuxEventLoop::registerFdCallback (fd,
                                              [weak = std::weak_ptr<Descriptor> (descriptor)] (int)
                                              {
                                                  const auto d = weak.lock();
                                                  if (d == nullptr)
                                                      return;
                                                  std::uint64_t expirations = 0;
                                                  // Ticks missed while the thread was busy make one tick.
                                                  if (read (d->fd, &expirations, sizeof (expirations)) > 0)
                                                      d->onTick();
                                              });
#endif
}

NimbTicker::~NimbTicker()
{
    setRateHz (0);
}

void NimbTicker::setRateHz (int hz)
{
    rate = juce::jmax (0, hz);
#if JUCE_LINUX || JUCE_BSD
    if (descriptor != nullptr)
    {
        const auto period = rate > 0 ? 1000000000LL / rate : 0LL;
        itimerspec spec{};
        spec.it_interval.tv_sec = (time_t) (period / 1000000000LL);
        spec.it_interval.tv_nsec = (long) (period % 1000000000LL);
        spec.it_value = spec.it_interval; // the first tick one period from now; zero disarms
        timerfd_settime (descriptor->fd, 0, &spec, nullptr);
        return;
    }
#endif
    if (rate > 0)
        fallback.startTimerHz (rate);
    else
        fallback.stopTimer();
}
