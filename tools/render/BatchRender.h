#pragma once

#include "RenderJob.h"

#include <memory>
#include <vector>

/** Several render jobs, checked together before any starts and then run in parallel, one
    processor per file, so that a bad argument never leaves some outputs written.
*/
class BatchRender
{
public:
    /** The formats the renderer reads and writes: WAV, AIFF and FLAC. */
    static void registerFormats (juce::AudioFormatManager& formats);

    explicit BatchRender (int maximumParallelJobs);

    void add (const juce::File& input, const juce::File& output, RenderJob::Settings settings);

    /** Checks every job, and that no output is an input or another job's output; throws a ToolError. */
    void check() const;

    /** Throws a ToolError when a file that is to be written is one of the inputs. */
    void checkNotAnInput (const juce::File& file) const;

    /** Throws a ToolError when another file to be written is an input or one of the outputs. */
    void checkNotAnInputOrOutput (const juce::File& file) const;

    /** Runs every job and waits for all, then moves every output into place; throws the first
        job's ToolError after the others end, and then no output appears.
    */
    void run (bool showProgress);

    const std::vector<std::unique_ptr<RenderJob>>& getJobs() const noexcept { return jobs; }

private:
    juce::AudioFormatManager formats;
    std::vector<std::unique_ptr<RenderJob>> jobs;
    const int parallelJobs;
};
