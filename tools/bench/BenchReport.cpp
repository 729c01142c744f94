#include "BenchReport.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

// Turns a linear peak into decibels relative to 1.0: 0.5 gives "-6.0". Zero has no finite
// logarithm and NaN fails the comparison, so both give "-inf".
juce::String peakText (float peak)
{
    return peak > 0.0f ? fixed (20.0 * std::log10 (peak), 1) : juce::String ("-inf");
}
} // namespace

// The options are copied, so the report does not depend on the caller's object staying alive.
BenchReport::BenchReport (const BenchOptions& benchOptions) : options (benchOptions) {}

void BenchReport::add (Entry entry)
{
    entries.push_back (std::move (entry));
}

// The values come by copy, so sorting them leaves the caller's runs in the order they were
// measured.
double BenchReport::median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    // For 1, 2, 3 the middle is index 1, which gives 2. For 1, 2, 3, 4 it is index 2, and the mean
    // of indices 1 and 2 gives 2.5.
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Runs of 90, 100 and 110 give 100 * 20 / 100 = 20 percent.
double BenchReport::spreadPercent (const std::vector<double>& values)
{
    const auto centre = median (values);

    // An empty list has no smallest or largest value to read, and a median of zero cannot be
    // divided by; both count as no spread.
    if (values.empty() || centre <= 0.0)
        return 0.0;

    const auto [smallest, largest] = std::minmax_element (values.begin(), values.end());
    return 100.0 * (*largest - *smallest) / centre;
}

// The maximum, not the sum, since every plug-in has a process of its own. Without entries it is 0.
long BenchReport::largestPeakMemoryKiB() const
{
    long largest = 0;

    for (const auto& entry : entries)
        largest = std::max (largest, entry.peakMemoryKiB);

    return largest;
}

juce::String BenchReport::toText() const
{
    const auto firstMedian = entries.empty() ? 0.0 : median (entries.front().realTimeFactors);

    juce::String text;
    text << "sample rate " << fixed (options.sampleRate, 0) << " Hz, block " << options.blockSize << ", "
         << options.runs << " runs of " << fixed (options.secondsPerRun, 2) << " s after " << fixed (options.warmUpSeconds, 2)
         << " s warm-up, interleaved\n";
    text << juce::String ("plug-in").paddedRight (' ', 28) << juce::String ("format").paddedRight (' ', 8)
         << juce::String ("in/out").paddedRight (' ', 8) << juce::String ("median RTF").paddedLeft (' ', 12)
         << juce::String ("spread").paddedLeft (' ', 9) << juce::String ("vs first").paddedLeft (' ', 10)
         << juce::String ("out peak").paddedLeft (' ', 11) << "\n";

    for (const auto& entry : entries)
    {
        const auto centre = median (entry.realTimeFactors);
        text << entry.name.substring (0, 27).paddedRight (' ', 28) << entry.format.paddedRight (' ', 8)
             << (juce::String (entry.inputChannels) + "/" + juce::String (entry.outputChannels)).paddedRight (' ', 8)
             << fixed (centre, 1).paddedLeft (' ', 12) << (fixed (spreadPercent (entry.realTimeFactors), 1) + "%").paddedLeft (' ', 9)
             << (fixed (firstMedian > 0.0 ? centre / firstMedian : 0.0, 3) + "x").paddedLeft (' ', 10)
             << (peakText (entry.outputPeak) + " dB").paddedLeft (' ', 11)
             << (entry.outputFinite ? "" : "  NON-FINITE OUTPUT") << "\n";
    }

    for (const auto& entry : entries)
        if (! entry.moving.isEmpty())
            text << entry.name << " moves every block: " << entry.moving.joinIntoString (", ") << "\n";

    if (options.instances > 1)
    {
        text << "\n" << options.instances << " instances of each, run in turn block by block\n";
        text << juce::String ("plug-in").paddedRight (' ', 28) << juce::String ("format").paddedRight (' ', 8)
             << juce::String ("KiB per added").paddedLeft (' ', 14) << juce::String ("cost over one").paddedLeft (' ', 15)
             << juce::String ("spread").paddedLeft (' ', 9) << "\n";

        for (const auto& entry : entries)
            text << entry.name.substring (0, 27).paddedRight (' ', 28) << entry.format.paddedRight (' ', 8)
                 << fixed (entry.residentKiBPerAddedInstance, 1).paddedLeft (' ', 14)
                 << (fixed (median (entry.costOverOneAlone), 3) + "x").paddedLeft (' ', 15)
                 << (fixed (spreadPercent (entry.costOverOneAlone), 1) + "%").paddedLeft (' ', 9) << "\n";
    }

    text << "peak memory " << fixed (static_cast<double> (largestPeakMemoryKiB()) / 1024.0, 1) << " MiB (the largest plug-in process)\n";
    return text;
}

juce::String BenchReport::toJson() const
{
    const auto firstMedian = entries.empty() ? 0.0 : median (entries.front().realTimeFactors);

    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("sampleRate", options.sampleRate);
    root->setProperty ("blockSize", options.blockSize);
    root->setProperty ("secondsPerRun", options.secondsPerRun);
    root->setProperty ("warmUpSeconds", options.warmUpSeconds);
    root->setProperty ("runs", options.runs);
    root->setProperty ("instances", options.instances);
    root->setProperty ("peakMemoryKiB", static_cast<juce::int64> (largestPeakMemoryKiB()));

    juce::Array<juce::var> plugins;

    for (const auto& entry : entries)
    {
        const auto centre = median (entry.realTimeFactors);
        auto plugin = std::make_unique<juce::DynamicObject>();
        plugin->setProperty ("location", entry.location);
        plugin->setProperty ("name", entry.name);
        plugin->setProperty ("format", entry.format);
        plugin->setProperty ("inputChannels", entry.inputChannels);
        plugin->setProperty ("outputChannels", entry.outputChannels);
        plugin->setProperty ("medianRealTimeFactor", centre);
        plugin->setProperty ("minRealTimeFactor", *std::min_element (entry.realTimeFactors.begin(), entry.realTimeFactors.end()));
        plugin->setProperty ("maxRealTimeFactor", *std::max_element (entry.realTimeFactors.begin(), entry.realTimeFactors.end()));
        plugin->setProperty ("spreadPercent", spreadPercent (entry.realTimeFactors));
        plugin->setProperty ("ratioToFirst", firstMedian > 0.0 ? centre / firstMedian : 0.0);
        plugin->setProperty ("outputFinite", entry.outputFinite);
        plugin->setProperty ("outputPeak", static_cast<double> (entry.outputPeak));
        plugin->setProperty ("peakMemoryKiB", static_cast<juce::int64> (entry.peakMemoryKiB));

        if (entry.instances > 1)
        {
            plugin->setProperty ("residentKiBPerAddedInstance", entry.residentKiBPerAddedInstance);
            plugin->setProperty ("medianCostOverOneAlone", median (entry.costOverOneAlone));
            plugin->setProperty ("costOverOneAloneSpreadPercent", spreadPercent (entry.costOverOneAlone));
        }

        juce::Array<juce::var> runs;

        for (auto factor : entry.realTimeFactors)
            runs.add (factor);

        plugin->setProperty ("realTimeFactors", runs);

        juce::Array<juce::var> settings;

        for (const auto& asked : entry.settings.getAllKeys())
        {
            auto setting = std::make_unique<juce::DynamicObject>();
            setting->setProperty ("asked", asked);
            setting->setProperty ("text", entry.settings[asked]);
            settings.add (juce::var (setting.release()));
        }

        plugin->setProperty ("settings", settings);

        juce::Array<juce::var> moving;

        for (const auto& name : entry.moving)
            moving.add (name);

        plugin->setProperty ("moving", moving);
        plugins.add (juce::var (plugin.release()));
    }

    root->setProperty ("plugins", plugins);
    return juce::JSON::toString (juce::var (root.release())) + "\n";
}
