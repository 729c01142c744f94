#include "Vst3MemoryStream.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

Vst3MemoryStream::Vst3MemoryStream (std::vector<char> initialBytes)
    : bytes (std::move (initialBytes))
{
}

tresult PLUGIN_API Vst3MemoryStream::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        addRef();
        *object = static_cast<IBStream*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Vst3MemoryStream::addRef() { return ++references; }
uint32 PLUGIN_API Vst3MemoryStream::release() { return --references; }

tresult PLUGIN_API Vst3MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = bytes.size() - std::min (position, bytes.size());
    const auto count = std::min (static_cast<std::size_t> (std::max (numBytes, 0)), available);
    if (count > 0)
        std::memcpy (buffer, bytes.data() + position, count);
    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);
    return kResultOk;
}

tresult PLUGIN_API Vst3MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;

    const auto count = static_cast<std::size_t> (numBytes);
    if (bytes.size() < position + count)
        bytes.resize (position + count);
    if (count > 0)
        std::memcpy (bytes.data() + position, buffer, count);
    position += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API Vst3MemoryStream::seek (int64 offset, int32 mode, int64* result)
{
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = static_cast<int64> (position);
    else if (mode == kIBSeekEnd)
        base = static_cast<int64> (bytes.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;

    if (base + offset < 0)
        return kResultFalse;

    position = static_cast<std::size_t> (base + offset);
    if (result != nullptr)
        *result = static_cast<int64> (position);
    return kResultOk;
}

tresult PLUGIN_API Vst3MemoryStream::tell (int64* result)
{
    if (result == nullptr)
        return kInvalidArgument;

    *result = static_cast<int64> (position);
    return kResultOk;
}
