/*
 * Checks when a palette follower reads the mode, blend and theme, and when it calls back. Tests
 * change a parameter or the theme, then compare the number of callbacks and current() with the
 * palette the look and feel gives for the same mode and blend. A parameter change made on the
 * message thread shows at once; one made on another thread shows only after the pending messages
 * are dispatched.
 */
#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/PaletteFollower.h"
#include "editor/TindleLookAndFeel.h"

#include <thread>

using editor_testing::bloomIndex;
using editor_testing::bloomValue;
using editor_testing::dispatchPendingMessages;
using editor_testing::setParameter;

namespace
{
class PaletteFollowerTest : public editor_testing::DarkThemeTest
{
protected:
    // A follower whose callback counts its calls and notes whether each came on the message thread.
    std::unique_ptr<PaletteFollower> follow (PaletteFollower::Blend blend)
    {
        return std::make_unique<PaletteFollower> (processor.apvts, blend, [this]
        {
            ++calls;
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        });
    }

    TindleSaturatorAudioProcessor processor;
    int calls = 0;
    bool allOnMessageThread = true;
};
} // namespace

TEST_F (PaletteFollowerTest, readsAndCallsBackOnlyWhenAskedAtFirst)
{
    const auto follower = follow (PaletteFollower::Blend::current);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (follower->current().accent, juce::Colour());

    follower->update();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (follower->current().accent, TindleLookAndFeel::getModePalette (0, 0.5f).accent);
}

TEST_F (PaletteFollowerTest, followsTheModeAndInBloomTheChosenBlend)
{
    struct Case
    {
        PaletteFollower::Blend blend;
        float bloomBlendShown;
        // How many more calls the move of the blend to 0.2 brings in BLOOM: one when the follower
        // tracks it, none when it stays at 0.5.
        int callsForTheBloomBlend;
    };
    const Case cases[] = { { PaletteFollower::Blend::current, 0.2f, 1 }, { PaletteFollower::Blend::middle, 0.5f, 0 } };

    for (const auto& c : cases)
    {
        // The cases share one processor, and the first leaves it in BLOOM with a blend of 0.2, so
        // both parameters go back to the start.
        setParameter (processor.apvts, ParamIDs::saturationMode, 0.0f);
        setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.5f);
        const auto follower = follow (c.blend);
        follower->update();
        // update() has called back once; from here on only parameter changes count.
        calls = 0;

        setParameter (processor.apvts, ParamIDs::saturationMode, 1.0f);
        EXPECT_EQ (calls, 1);
        EXPECT_EQ (follower->current().accent, TindleLookAndFeel::getModePalette (1, 0.5f).accent);

        // Outside BLOOM the blend changes no colour.
        setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.9f);
        EXPECT_EQ (calls, 1);

        setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);
        setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.2f);
        // One call for mode 1 and one for entering BLOOM make 2; the blend's step from 0.9 to 0.2
        // makes it 3 for Blend::current and leaves 2 for Blend::middle.
        EXPECT_EQ (calls, 2 + c.callsForTheBloomBlend);
        EXPECT_EQ (follower->current().accent, TindleLookAndFeel::getModePalette (bloomIndex, c.bloomBlendShown).accent);
    }
}

TEST_F (PaletteFollowerTest, picksUpTheThemeWhenToldToFollowIt)
{
    setParameter (processor.apvts, ParamIDs::saturationMode, 2.0f);
    const auto follower = follow (PaletteFollower::Blend::current);
    follower->update();
    const auto dark = follower->current().backgroundTop;

    // The theme is still the one update() read, so there is nothing to report.
    follower->followTheme();
    EXPECT_EQ (calls, 1);

    // Flipping the variable alone reaches nobody: the old palette stays until followTheme() is
    // called.
    lightTheme = true;
    EXPECT_EQ (follower->current().backgroundTop, dark);
    follower->followTheme();
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (follower->current().backgroundTop, TindleLookAndFeel::getModePalette (2, 0.5f).backgroundTop);
    EXPECT_NE (follower->current().backgroundTop, dark);

    follower->followTheme();
    EXPECT_EQ (calls, 2);
}

TEST_F (PaletteFollowerTest, changesFromAnotherThreadArriveOnceOnTheMessageThread)
{
    const auto follower = follow (PaletteFollower::Blend::current);
    follower->update();

    std::thread automation ([this]
                            {
                                for (const auto& [id, value] : { std::pair { ParamIDs::saturationMode, 3.0f },
                                                                 std::pair { ParamIDs::saturationMode, bloomValue },
                                                                 std::pair { ParamIDs::oddEvenMix, 0.7f } })
                                {
                                    auto* parameter = processor.apvts.getParameter (id);
                                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                                }
                            });
    automation.join();
    // The join makes the count readable without a race, and no message has run yet, so it still
    // holds only the call from update().
    EXPECT_EQ (calls, 1);

    dispatchPendingMessages();
    EXPECT_EQ (calls, 2);
    EXPECT_TRUE (allOnMessageThread);
    // The single reading takes the values as they stand at the end, so mode 3, set first, does not
    // show.
    EXPECT_EQ (follower->current().accent, TindleLookAndFeel::getModePalette (bloomIndex, 0.7f).accent);
}

TEST_F (PaletteFollowerTest, aPendingReadingNeverOutlivesTheFollower)
{
    auto follower = follow (PaletteFollower::Blend::current);

    std::thread automation ([this] { processor.apvts.getParameter (ParamIDs::saturationMode)->setValueNotifyingHost (0.5f); });
    automation.join();
    // Destroyed before the messages run; a callback after this would raise calls.
    follower.reset();

    dispatchPendingMessages();
    EXPECT_EQ (calls, 0);
}

TEST (PaletteFollowerWithoutModeTest, keepsItsPaletteAndCallsNobodyWithoutAModeChoice)
{
    for (const auto mode : { editor_testing::ProcessorWithoutModeChoice::Mode::missing,
                             editor_testing::ProcessorWithoutModeChoice::Mode::floatParameter })
    {
        editor_testing::ProcessorWithoutModeChoice processor (mode);
        auto calls = 0;
        PaletteFollower follower (processor.apvts, PaletteFollower::Blend::current, [&calls] { ++calls; });

        follower.update();
        // Gives followTheme() a real change to notice, so silence here comes from the lack of a
        // mode choice.
        lightTheme = ! lightTheme;
        follower.followTheme();
        // This test has no fixture, so it puts the shared theme variable back itself.
        lightTheme = false;

        EXPECT_EQ (calls, 0);
        EXPECT_EQ (follower.current().accent, juce::Colour());
    }
}
