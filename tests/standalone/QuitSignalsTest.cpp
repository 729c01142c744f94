// SIGINT and SIGTERM reach the standalone program's message thread instead of ending it, so that
// it can keep its state first; without the handler the signals' earlier handling is back.

#include "standalone/QuitSignals.h"

#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <csignal>

namespace
{
volatile std::sig_atomic_t earlierHandlerSaw = 0;

void earlierHandler (int signalNumber)
{
    earlierHandlerSaw = signalNumber;
}

class QuitSignalsTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { previous = std::signal (GetParam(), earlierHandler); }
    void TearDown() override { std::signal (GetParam(), previous); }

    void (*previous) (int) = SIG_DFL;
};
} // namespace

TEST_P (QuitSignalsTest, theSignalArrivesOnTheMessageThread)
{
    int received = 0;
    bool onMessageThread = false;
    {
        QuitSignals signals ([&] (int signalNumber)
        {
            received = signalNumber;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });

        earlierHandlerSaw = 0;
        ASSERT_EQ (std::raise (GetParam()), 0);

        for (int tries = 0; tries < 50 && received == 0; ++tries)
            testing_support::runMessageLoopFor (20);

        EXPECT_EQ (received, GetParam());
        EXPECT_TRUE (onMessageThread);
        EXPECT_EQ (earlierHandlerSaw, 0);
    }

    // Gone again: the handler from before takes the signal, and nothing calls the function.
    received = 0;
    ASSERT_EQ (std::raise (GetParam()), 0);
    testing_support::runMessageLoopFor (50);
    EXPECT_EQ (earlierHandlerSaw, GetParam());
    EXPECT_EQ (received, 0);
}

INSTANTIATE_TEST_SUITE_P (QuitSignals, QuitSignalsTest, testing::Values (SIGINT, SIGTERM),
                          [] (const testing::TestParamInfo<int>& parameter) { return parameter.param == SIGINT ? "SIGINT" : "SIGTERM"; });
