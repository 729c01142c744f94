#pragma once

#include "RenderJob.h"

#include <filesystem>
#include <memory>
#include <vector>

/** Several render jobs, checked together before any starts and then run in parallel, one
    processor per file, so that a bad argument never leaves some outputs written.
*/
class BatchRender
{
public:
    explicit BatchRender (int maximumParallelJobs);

    void add (const std::filesystem::path& input, const std::filesystem::path& output, RenderJob::Settings settings);

    /** Checks every job, and that no output is an input or another job's output; throws a ToolError. */
    void check() const;

    /** Throws a ToolError when another file to be written is an input or one of the outputs. */
    void checkNotAnInputOrOutput (const std::filesystem::path& file) const;

    /** Runs every job and waits for all, then moves every output (and the extra files given)
        into place together; throws the first job's ToolError after the others end, and then
        no output appears; when one cannot be moved, none stays.
    */
    void run (bool showProgress, const std::vector<OutputFile*>& alsoCommit = {});

    const std::vector<std::unique_ptr<RenderJob>>& getJobs() const noexcept { return jobs; }

private:
    std::vector<std::unique_ptr<RenderJob>> jobs;
    const int parallelJobs;
};
