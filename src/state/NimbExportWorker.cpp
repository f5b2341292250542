#include "NimbExportWorker.h"

NimbExportWorker::NimbExportWorker (std::function<void (juce::Thread&)> jobToRun)
    : juce::Thread ("Nimb scene export"), job (std::move (jobToRun))
{
}

NimbExportWorker::~NimbExportWorker()
{
    // The job refers to this thread: it must have ended before the object goes.
    stopThread (-1);
}

void NimbExportWorker::run()
{
    if (job)
        job (*this);
}
