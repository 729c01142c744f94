#include "BatchRender.h"

#include "ProgressBar.h"
#include "ToolError.h"

#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <tuple>

namespace
{
// Which file a name stands for, so that two names for one file (a relative path, "..", a
// link) compare equal: an existing file by its device and inode, one still to be written by
// its folder's and its own name, and one in a folder still to be made by the name itself.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;

    bool operator< (const Identity& other) const noexcept
    {
        return std::tie (device, inode, name) < std::tie (other.device, other.inode, other.name);
    }

    bool operator== (const Identity& other) const noexcept
    {
        return device == other.device && inode == other.inode && name == other.name;
    }
};

Identity identityOf (const std::filesystem::path& file)
{
    struct stat status {};

    if (::stat (file.c_str(), &status) == 0)
        return { status.st_dev, status.st_ino, {} };

    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path (".");

    if (::stat (folder.c_str(), &status) == 0)
        return { status.st_dev, status.st_ino, file.filename().native() };

    return { 0, 0, file.lexically_normal().native() };
}

ToolError outputIsAnInput (const std::filesystem::path& output, const std::filesystem::path& input)
{
    return ToolError ("output " + RenderJob::nameOf (output) + " is the input " + RenderJob::nameOf (input) + ": choose another output",
                      ToolError::badCommandLine);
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

BatchRender::BatchRender (int maximumParallelJobs)
    : parallelJobs (maximumParallelJobs > 0 ? maximumParallelJobs : juce::SystemStats::getNumCpus())
{
}

void BatchRender::add (const std::filesystem::path& input, const std::filesystem::path& output, RenderJob::Settings settings)
{
    jobs.push_back (std::make_unique<RenderJob> (input, output, std::move (settings)));
}

void BatchRender::checkNotAnInputOrOutput (const std::filesystem::path& file) const
{
    const auto identity = identityOf (file);

    for (const auto& job : jobs)
    {
        if (identityOf (job->getInput()) == identity)
            throw outputIsAnInput (file, job->getInput());

        if (identityOf (job->getOutput()) == identity)
            throw ToolError (RenderJob::nameOf (file) + " is also an audio output: choose another file", ToolError::badCommandLine);
    }
}

void BatchRender::check() const
{
    // Each name is looked up once, so that thousands of inputs take no longer than sorting them.
    std::map<Identity, const RenderJob*> inputs, outputs;

    for (const auto& job : jobs)
        inputs.emplace (identityOf (job->getInput()), job.get());

    for (const auto& job : jobs)
    {
        const auto identity = identityOf (job->getOutput());

        if (const auto input = inputs.find (identity); input != inputs.end())
            throw outputIsAnInput (job->getOutput(), input->second->getInput());

        if (! outputs.emplace (identity, job.get()).second)
            throw ToolError ("two inputs would both be written to " + RenderJob::nameOf (job->getOutput())
                                 + ": give them different names or render them apart",
                             ToolError::badCommandLine);
    }

    for (const auto& job : jobs)
        job->check();
}

void BatchRender::run (bool showProgress, const std::vector<OutputFile*>& alsoCommit)
{
    if (jobs.empty())
        return;

    std::mutex failureLock;
    std::optional<ToolError> firstFailure;

    {
        juce::ThreadPool pool (juce::jmin (parallelJobs, static_cast<int> (jobs.size())));

        for (auto& job : jobs)
        {
            pool.addJob ([&job, &failureLock, &firstFailure]
                         {
                             try
                             {
                                 job->run();
                             }
                             catch (const ToolError& failure)
                             {
                                 const std::lock_guard<std::mutex> guard (failureLock);

                                 if (! firstFailure.has_value())
                                     firstFailure.emplace (failure);
                             }
                         });
        }

        waitWithProgress (pool, jobs, showProgress);
    }

    if (firstFailure.has_value())
        throw *firstFailure;

    auto files = alsoCommit;

    for (auto& job : jobs)
        files.push_back (&job->getRendered());

    OutputFile::commitAll (files);
}
