// libFuzzer entry: any bytes as a state block from the host. A crash (a stack overflow among
// them), a sanitizer report, a parameter left outside its range or a saved state holding more
// than the parameters stops the run with the input that caused it.
#include "core/StateReader.h"
#include "core/TindleSaturatorAudioProcessor.h"

#include <cstdlib>

namespace
{
TindleSaturatorAudioProcessor& processor()
{
    // Parameter states need the framework's message manager. Both live until the process ends
    // and are never destroyed: at exit the framework's own statics may already be gone.
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new TindleSaturatorAudioProcessor();
    juce::ignoreUnused (framework);
    return *instance;
}

void requireEveryParameterInRange()
{
    for (auto* parameter : processor().getParameters())
    {
        const auto value = parameter->getValue();
        if (! (value >= 0.0f && value <= 1.0f))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    processor().setStateInformation (data, static_cast<int> (size));
    requireEveryParameterInRange();

    // What was accepted must save cleanly, one child per parameter, and restore again.
    juce::MemoryBlock saved;
    processor().getStateInformation (saved);
    const auto reread = StateReader::read (saved.getData(), static_cast<int> (saved.getSize()));
    if (reread.state.getNumChildren() != processor().getParameters().size())
        std::abort();

    processor().setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    requireEveryParameterInRange();
    return 0;
}
