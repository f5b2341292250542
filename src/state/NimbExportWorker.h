#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** The thread a scene export renders on: it runs one job, handing the job
    itself so the job can notice a request to stop between blocks. */
class NimbExportWorker : public juce::Thread
{
public:
    explicit NimbExportWorker (std::function<void (juce::Thread&)> jobToRun);
    ~NimbExportWorker() override;

    void run() override;

private:
    std::function<void (juce::Thread&)> job;

    JUCE_DECLARE_NON_COPYABLE (NimbExportWorker)
};
