// The plug-in's window as a host opens it. Runs under a virtual display (see CMakeLists.txt).
#include "BuiltPlugin.h"

#include <gtest/gtest.h>

using namespace host_testing;

namespace
{
class HostedEditorTest : public testing::TestWithParam<PluginFormatKind>
{
protected:

    BuiltPlugin plugin { GetParam() };
};
} // namespace

TEST_P (HostedEditorTest, opensAndClosesItsEditorRepeatedly)
{
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    for (auto round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;
        EXPECT_EQ (instance->getActiveEditor(), editor.get());

        EXPECT_GT (editor->getWidth(), 0) << round;
        EXPECT_GT (editor->getHeight(), 0) << round;

        editor.reset();
        EXPECT_EQ (instance->getActiveEditor(), nullptr) << round;
    }
}

TEST_P (HostedEditorTest, twoInstancesShowTheirEditorsSideBySide)
{
    auto first = plugin.create();
    auto second = plugin.create();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> firstEditor (first->createEditorIfNeeded());
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second->createEditorIfNeeded());
    ASSERT_NE (firstEditor, nullptr);
    ASSERT_NE (secondEditor, nullptr);
    EXPECT_NE (firstEditor.get(), secondEditor.get());

    // Audio keeps running while both windows are open.
    first->prepareToPlay (48000.0, 512);
    second->prepareToPlay (48000.0, 512);
    processSilence (*first);
    processSilence (*second);
}

// VST3 only: the framework's LV2 host embeds the plug-in's window in a desktop window of its own,
// which asks the window manager for its state, and a bare virtual display has no window manager.
INSTANTIATE_TEST_SUITE_P (BuiltModules,
                          HostedEditorTest,
                          testing::Values (PluginFormatKind::vst3),
                          testName);
