#pragma once

#include <pluginterfaces/base/ibstream.h>

#include <atomic>
#include <vector>

/** A VST3 stream over bytes in memory, for handing a component its state and reading it back. */
class Vst3MemoryStream final : public Steinberg::IBStream
{
public:
    Vst3MemoryStream() = default;
    explicit Vst3MemoryStream (std::vector<char> initialBytes);

    const std::vector<char>& getBytes() const { return bytes; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 position, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override;

private:
    std::vector<char> bytes;
    std::size_t position = 0;
    // Lives on the caller's stack: the count only shows the plug-in keeps no reference.
    std::atomic<Steinberg::uint32> references { 1 };
};
