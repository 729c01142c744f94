// Opens the built VST3 module the way any VST3 host does, with nothing but the SDK's
// interface headers: the module entry point, the factory and its class information.
#include <gtest/gtest.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>

#if VELMOR_JUCE_MAJOR_VERSION >= 8
 #include <pluginterfaces/base/iplugincompatibility.h>
#endif

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*) ();

/** The module, opened and entered for the life of the object. */
class OpenedModule
{
public:
    // Each step builds on the one before, and a failed step leaves the later members at their null
    // or false defaults, so a test can tell how far opening got. RTLD_NOW resolves every function
    // symbol during dlopen, so an unresolved one fails here and not at a later call.
    OpenedModule()
        : handle (dlopen (VELMOR_VST3_MODULE, RTLD_NOW | RTLD_LOCAL))
    {
        // dlsym must not see a null handle: glibc takes that as RTLD_DEFAULT and would search the
        // whole process for the names.
        if (handle == nullptr)
            return;

        entry = reinterpret_cast<ModuleEntryFunction> (dlsym (handle, "ModuleEntry"));
        exit = reinterpret_cast<ModuleExitFunction> (dlsym (handle, "ModuleExit"));
        getFactory = reinterpret_cast<GetFactoryFunction> (dlsym (handle, "GetPluginFactory"));
        // The entry function receives the dlopen handle. The null test comes first so that a
        // missing symbol leaves entered false and nothing is called through a null pointer.
        entered = entry != nullptr && entry (handle);
    }

    ~OpenedModule()
    {
        // The exit function balances a successful entry only, and it has to run before dlclose
        // because its code lives in the module.
        if (entered && exit != nullptr)
            exit();

        if (handle != nullptr)
            dlclose (handle);
    }

    // The exit function is left out here; a module without one still counts as ready, and the
    // destructor copes with its absence.
    bool isReady() const { return handle != nullptr && entered && getFactory != nullptr; }

    void* handle;
    ModuleEntryFunction entry = nullptr;
    ModuleExitFunction exit = nullptr;
    GetFactoryFunction getFactory = nullptr;
    bool entered = false;
};

std::string hexOf (Steinberg::uint32 word)
{
    // Eight digits and the terminator. Padding with zeros keeps every word at eight digits, so
    // joined words stay aligned: 0x1234 gives "00001234".
    char text[9];
    std::snprintf (text, sizeof (text), "%08X", word);
    return text;
}

// A four-character code as a 32-bit word, first character most significant.
Steinberg::uint32 codeWord (const char* code)
{
    // "VlmV" grows as 0x56, 0x566C, 0x566C6D, 0x566C6D56. The cast to unsigned char keeps a
    // character above 0x7F from being sign-extended over the bytes already placed. The code must
    // have at least four characters, since the loop does not look for a terminator.
    Steinberg::uint32 word = 0;

    for (auto i = 0; i < 4; ++i)
        word = (word << 8) | static_cast<unsigned char> (code[i]);

    return word;
}

std::string textOf (const Steinberg::TUID id)
{
    // A 16-byte ID prints as 32 hex digits, plus the terminator.
    char text[33] {};
    Steinberg::FUID::fromTUID (id).toString (text);
    return text;
}

// The second half of every class ID expected below; the first half is a fixed word followed by a
// word for the class.
const std::string codesHex = hexOf (codeWord ("VlmV")) + hexOf (codeWord ("Vlmp"));

// What distinguishes one registered class from the other: its category and the second 32-bit word
// of its ID.
struct ClassCase
{
    const char* category;
    Steinberg::uint32 classWord;
};

// The position in this table is the class's index in the factory, so the order matters.
const ClassCase classCases[] = {
    { kVstAudioEffectClass, 0x9182FAEB },
    { kVstComponentControllerClass, 0x1234ABCD },
};

// JUCE 8's VST3 client registers a third class after these two on every plug-in, with no setting
// to leave it out: a "Plugin Compatibility Class", through which a host asks which older
// plug-ins (VST2 or earlier VST3 IDs) a plug-in replaces. VELMOR replaces none, so the class
// only answers with an empty list. JUCE 7's client registers the two classes alone.
#if VELMOR_JUCE_MAJOR_VERSION >= 8
constexpr Steinberg::int32 classCount = 3;
#else
constexpr Steinberg::int32 classCount = 2;
#endif

#if VELMOR_JUCE_MAJOR_VERSION >= 8
/** A stream that keeps what is written to it. */
class WrittenText : public Steinberg::IBStream
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Instances live on a test's stack, so the reference count is a constant and release never
    // deletes.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kNotImplemented; }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        // Appending lets a text that arrives in several writes come out whole.
        text.append (static_cast<const char*> (buffer), static_cast<size_t> (numBytes));

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override { return Steinberg::kNotImplemented; }

    // With no seeking, the position is always the end of what has been written.
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override
    {
        *position = static_cast<Steinberg::int64> (text.size());
        return Steinberg::kResultOk;
    }

    std::string text;
};
#endif
} // namespace

TEST (Vst3ModuleTest, exportsTheLinuxModuleEntryPointsAndTheFactory)
{
    OpenedModule module;
    // The constructor returns right after a failed dlopen, so dlerror still describes that failure
    // when the message is built.
    ASSERT_NE (module.handle, nullptr) << dlerror();
    EXPECT_NE (module.entry, nullptr);
    EXPECT_NE (module.exit, nullptr);
    EXPECT_NE (module.getFactory, nullptr);
    EXPECT_TRUE (module.entered);
}

TEST (Vst3ModuleTest, factoryNamesTheVendorWithUnicodeFlagOnly)
{
    OpenedModule module;
    ASSERT_TRUE (module.isReady());

    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "VELMOR");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // Compared for equality, not as a bit test, so any additional flag fails. The literal pins the
    // value itself and the next line ties it to the SDK's name for it.
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);

    // A fresh factory carries one reference, the caller's.
    EXPECT_EQ (factory->release(), 0u);
}

TEST (Vst3ModuleTest, factoryRegistersTheComponentThenTheController)
{
    OpenedModule module;
    ASSERT_TRUE (module.isReady());

    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);
    // Fatal on a mismatch, because the loop below asks for classes by index and relies on them
    // being there.
    ASSERT_EQ (factory->countClasses(), classCount);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // A successful query hands out a further reference, which is why both pointers are released at
    // the end, while the module is still open.
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)),
               Steinberg::kResultOk);
    ASSERT_NE (factory2, nullptr);

    // Stops at the two classes common to both framework versions; a third has its own test.
    for (Steinberg::int32 index = 0; index < 2; ++index)
    {
        const auto& expected = classCases[index];
        SCOPED_TRACE (expected.category);

        Steinberg::PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (index, &info), Steinberg::kResultOk);
        EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "VELMOR");

        const auto id = textOf (info.cid);
        // For index 0 this is "ABCDEF01", "9182FAEB" and then the two codes. The next line checks
        // the second word again from the binary ID, without going through text.
        EXPECT_EQ (id, "ABCDEF01" + hexOf (expected.classWord) + codesHex);
        EXPECT_EQ (Steinberg::FUID::fromTUID (info.cid).getLong2(), expected.classWord);

        Steinberg::PClassInfo2 info2;
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), Steinberg::kResultOk);
        EXPECT_EQ (textOf (info2.cid), id);
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "VELMOR");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, "Fx|Distortion");
        EXPECT_STREQ (info2.vendor, "VELMOR");
        EXPECT_STREQ (info2.version, "1.0.0");
        // What the SDK the module was built with reports.
        EXPECT_STREQ (info2.sdkVersion, kVstVersionString);
    }

    factory2->release();
    factory->release();
}

TEST (Vst3ModuleTest, aThirdClassIsTheFrameworksCompatibilityClassFromJuce8On)
{
    OpenedModule module;
    ASSERT_TRUE (module.isReady());

    Steinberg::IPluginFactory2* factory2 = nullptr;
    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)),
               Steinberg::kResultOk);

    Steinberg::PClassInfo2 info;

    // Outside a template both branches must still compile, whichever one runs, so neither may use
    // names that exist for one framework version only.
    if constexpr (classCount == 3)
    {
        ASSERT_EQ (factory2->getClassInfo2 (2, &info), Steinberg::kResultOk);
        EXPECT_STREQ (info.category, "Plugin Compatibility Class");
        EXPECT_EQ (textOf (info.cid), "ABCDEF01C0DEF00D" + codesHex);
        EXPECT_STREQ (info.name, "VELMOR");
        EXPECT_STREQ (info.vendor, "VELMOR");
        EXPECT_STREQ (info.version, "1.0.0");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
    }
    else
    {
        // JUCE 8's factory does not check the index (it reads past its table), so only JUCE 7's
        // refusal of an index past its classes is asked for.
        Steinberg::PClassInfo beyond;
        EXPECT_NE (factory->getClassInfo (2, &beyond), Steinberg::kResultOk);
        EXPECT_NE (factory2->getClassInfo2 (2, &info), Steinberg::kResultOk);
    }

    factory2->release();
    factory->release();
}

#if VELMOR_JUCE_MAJOR_VERSION >= 8
TEST (Vst3ModuleTest, compatibilityClassNamesNoOlderPlugins)
{
    OpenedModule module;
    ASSERT_TRUE (module.isReady());

    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PClassInfo info;
    ASSERT_EQ (factory->getClassInfo (2, &info), Steinberg::kResultOk);

    Steinberg::IPluginCompatibility* compatibility = nullptr;
    // The class ID comes from the factory's own listing, so this also shows that the listed class
    // can be created.
    ASSERT_EQ (factory->createInstance (info.cid, Steinberg::IPluginCompatibility_iid, reinterpret_cast<void**> (&compatibility)),
               Steinberg::kResultOk);
    ASSERT_NE (compatibility, nullptr);

    WrittenText json;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&json), Steinberg::kResultOk);
    EXPECT_EQ (json.text, "[]");

    compatibility->release();
    factory->release();
}
#endif

TEST (Vst3ModuleTest, componentIdBeginsWithTheFixedWordsAndEndsWithTheCodes)
{
    OpenedModule module;
    ASSERT_TRUE (module.isReady());

    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PClassInfo info;
    ASSERT_EQ (factory->getClassInfo (0, &info), Steinberg::kResultOk);
    const auto id = textOf (info.cid);

    // Fatal because substr throws when its start lies beyond the end of the string.
    ASSERT_EQ (id.size(), 32u);
    EXPECT_EQ (id.substr (0, 16), "ABCDEF019182FAEB");
    EXPECT_EQ (id.substr (16), codesHex);
    // Spelled out in full because the other ID checks build their expectation with hexOf and
    // codeWord; a mistake in those helpers shows up here.
    EXPECT_EQ (codesHex, "566C6D56566C6D70");

    factory->release();
}

TEST (Vst3ModuleTest, everyFactoryPresetFileNamesTheClassTheFactoryRegistersAsTheAudioComponent)
{
    OpenedModule module;
    ASSERT_TRUE (module.isReady());

    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    std::string componentID;

    for (Steinberg::int32 index = 0; index < factory->countClasses(); ++index)
    {
        Steinberg::PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (index, &info), Steinberg::kResultOk);

        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
            componentID = textOf (info.cid);
    }

    factory->release();
    ASSERT_EQ (componentID.size(), 32u);

    // A host opens a preset only for the class its header names: 32 hex digits after "VST3"
    // and the format version.
    auto numPresets = 0;

    for (const auto& entry : std::filesystem::directory_iterator (VELMOR_VST3_PRESET_DIR))
    {
        if (entry.path().extension() != ".vstpreset")
            continue;

        ++numPresets;
        std::ifstream file (entry.path(), std::ios::binary);
        const std::string bytes { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
        ASSERT_GE (bytes.size(), 40u) << entry.path();
        EXPECT_EQ (bytes.substr (0, 4), "VST3") << entry.path();
        EXPECT_EQ (bytes.substr (8, 32), componentID) << entry.path();
    }

    EXPECT_GE (numPresets, 16);
}

TEST (Vst3ModuleTest, opensAgainAfterBeingClosed)
{
    for (auto round = 0; round < 3; ++round)
    {
        // Declared inside the loop so that each round ends with the exit function and dlclose, and
        // the next one starts by opening the module anew.
        OpenedModule module;
        ASSERT_TRUE (module.isReady()) << round;

        auto* factory = module.getFactory();
        ASSERT_NE (factory, nullptr) << round;
        EXPECT_EQ (factory->countClasses(), classCount) << round;
        factory->release();
    }
}

TEST (Vst3ModuleTest, twoOpenHandlesShareOneWorkingFactory)
{
    OpenedModule first;
    // Opening the same library again gives the same handle with a raised count, so the entry
    // function runs a second time in a module already entered. The code stays mapped until both
    // objects have closed it.
    OpenedModule second;
    ASSERT_TRUE (first.isReady());
    ASSERT_TRUE (second.isReady());

    auto* a = first.getFactory();
    auto* b = second.getFactory();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->countClasses(), classCount);
    EXPECT_EQ (b->countClasses(), classCount);
    b->release();
    a->release();
}
