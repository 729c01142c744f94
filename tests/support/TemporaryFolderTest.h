#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace testing_support
{
/** A fixture whose tests each get an empty folder of their own, removed with everything in it
    after the test. The prefix names the folder, so that one left by a crash shows its test. */
class TemporaryFolderTest : public testing::Test
{
protected:
    explicit TemporaryFolderTest (const char* prefixToUse) : prefix (prefixToUse) {}

    void SetUp() override
    {
        folder = juce::File::createTempFile (prefix);
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;

private:
    const char* prefix;
};
} // namespace testing_support
