/*
 * Renders several files on a thread pool and holds back all results until every job has succeeded.
 * Jobs are added first, then checked, then run; run does not call check itself, so the caller
 * must. The checks compare resolved paths to find outputs that would overwrite an input or each
 * other. While the workers run, the calling thread polls their progress, and the first failure is
 * kept under a lock and thrown once they have ended.
 */
#include "BatchRender.h"

#include "ProgressBar.h"
#include "ToolError.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace
{
// Two names for one file (a relative path, "..", a link) must compare equal.
std::filesystem::path identityOf (const juce::File& file)
{
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist yet, as with a new output. In
    // /work, both "a.wav" and "out/../a.wav" become "/work/a.wav". The error code keeps a failed
    // lookup from throwing, and the full path then serves.
    const auto path = std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);
    return error ? std::filesystem::path (file.getFullPathName().toStdString()) : path;
}

void waitWithProgress (juce::ThreadPool& pool, const std::vector<std::unique_ptr<RenderJob>>& jobs, bool showProgress)
{
    ProgressBar bar (showProgress);
    constexpr int pollIntervalMs = 100;

    // The pool counts queued and running jobs alike, so zero means that all have ended.
    while (pool.getNumJobs() > 0)
    {
        juce::Thread::sleep (pollIntervalMs);

        double done = 0.0;
        int filesDone = 0;

        for (const auto& job : jobs)
        {
            // Files weigh the same whatever their length: progress of 1.0, 0.5 and 0 gives a bar
            // at one half with one file done.
            done += job->progress();
            filesDone += job->progress() >= 1.0 ? 1 : 0;
        }

        bar.update (done / static_cast<double> (jobs.size()), filesDone, static_cast<int> (jobs.size()));
    }

    bar.finish();
}
} // namespace

void BatchRender::registerFormats (juce::AudioFormatManager& formatManager)
{
    // The manager takes ownership of the formats, and true makes WAV its default.
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::FlacAudioFormat(), false);
}

BatchRender::BatchRender (int maximumParallelJobs)
    : parallelJobs (maximumParallelJobs > 0 ? maximumParallelJobs : juce::SystemStats::getNumCpus())
{
    registerFormats (formats);
}

void BatchRender::add (const juce::File& input, const juce::File& output, RenderJob::Settings settings)
{
    jobs.push_back (std::make_unique<RenderJob> (input, output, std::move (settings), formats));
}

void BatchRender::checkNotAnInput (const juce::File& file) const
{
    const auto identity = identityOf (file);

    for (const auto& job : jobs)
        if (identityOf (job->getInput()) == identity)
            throw ToolError ("output " + file.getFullPathName() + " is the input " + job->getInput().getFullPathName()
                                 + ": choose another output",
                             ToolError::badCommandLine);
}

void BatchRender::checkNotAnInputOrOutput (const juce::File& file) const
{
    checkNotAnInput (file);

    const auto identity = identityOf (file);

    for (const auto& job : jobs)
        if (identityOf (job->getOutput()) == identity)
            throw ToolError (file.getFullPathName() + " is also an audio output: choose another file",
                             ToolError::badCommandLine);
}

void BatchRender::check() const
{
    std::vector<std::filesystem::path> outputs;

    for (const auto& job : jobs)
    {
        // Compares with the inputs of all jobs, this one's included, so rendering a file onto
        // itself is refused.
        checkNotAnInput (job->getOutput());

        const auto identity = identityOf (job->getOutput());

        if (std::find (outputs.begin(), outputs.end(), identity) != outputs.end())
            throw ToolError ("two inputs would both be written to " + job->getOutput().getFullPathName()
                                 + ": give them different names or render them apart",
                             ToolError::badCommandLine);

        outputs.push_back (identity);
    }

    for (const auto& job : jobs)
        job->check();
}

void BatchRender::run (bool showProgress)
{
    // Also keeps waitWithProgress from dividing by zero jobs.
    if (jobs.empty())
        return;

    // Declared outside the pool's scope because the workers refer to both until the pool is gone.
    std::mutex failureLock;
    std::optional<ToolError> firstFailure;

    {
        juce::ThreadPool pool (juce::jmin (parallelJobs, static_cast<int> (jobs.size())));

        for (auto& job : jobs)
        {
            // job refers to the element in the vector, so no job may be added while the pool runs.
            pool.addJob ([&job, &failureLock, &firstFailure]
                         {
                             try
                             {
                                 job->run();
                             }
                             catch (const ToolError& failure)
                             {
                                 const std::lock_guard<std::mutex> guard (failureLock);

                                 // First in time, not in the order of adding; later failures are
                                 // dropped.
                                 if (! firstFailure.has_value())
                                     firstFailure.emplace (failure);
                             }
                         });
        }

        waitWithProgress (pool, jobs, showProgress);
    }

    // The pool has been destroyed by now, so no lock is needed. Throwing here skips every commit.
    if (firstFailure.has_value())
        throw *firstFailure;

    for (auto& job : jobs)
        job->commit();
}
