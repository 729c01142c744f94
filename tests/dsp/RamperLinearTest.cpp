/*
 * Checks the glide one value at a time: a ramper starts at 0, each call moves it towards the
 * target by at most one step, and once there it stays. The target has to be set before values are
 * pulled, because the first call already returns a moved value.
 */
#include "dsp/RamperLinear.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<float> nextValues (stm::RamperLinear& ramper, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (ramper.getNextValue());
    return values;
}

void expectValues (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << "call " << i;
}
} // namespace

TEST (RamperLinearTest, stepsTowardsTheTargetAndLandsOnIt)
{
    struct Case
    {
        float step;
        float target;
        std::vector<float> values;
    };
    // The sign of the step does not matter; the target alone sets the direction. With 0.1 and 0.25
    // a third full step would give 0.3, so the call returns 0.25 instead and holds it.
    const Case cases[] = {
        { 0.1f, 0.25f, { 0.1f, 0.2f, 0.25f, 0.25f } },
        { -0.1f, 0.25f, { 0.1f, 0.2f, 0.25f, 0.25f } },
        { 0.5f, -1.0f, { -0.5f, -1.0f, -1.0f } },
        { 1.0f, 0.0f, { 0.0f, 0.0f } },
        { 2.0f, 0.3f, { 0.3f, 0.3f } },
    };

    for (const auto& c : cases)
    {
        stm::RamperLinear ramper (c.step);
        ramper.setTarget (c.target);
        expectValues (nextValues (ramper, static_cast<int> (c.values.size())), c.values);
    }
}

TEST (RamperLinearTest, aNewTargetContinuesFromTheValueReached)
{
    stm::RamperLinear ramper (0.1f);
    ramper.setTarget (0.25f);
    expectValues (nextValues (ramper, 2), { 0.1f, 0.2f });

    // From 0.2 the third step down would reach -0.1, past the target, so it is cut to -0.05.
    ramper.setTarget (-0.05f);
    expectValues (nextValues (ramper, 4), { 0.1f, 0.0f, -0.05f, -0.05f });
}

TEST (RamperLinearTest, skippingEndsTheGlideAtOnce)
{
    stm::RamperLinear ramper (0.01f);
    ramper.setTarget (0.8f);
    ramper.getNextValue();

    ramper.skipToTarget();
    EXPECT_FLOAT_EQ (ramper.getNextValue(), 0.8f);
    EXPECT_FLOAT_EQ (ramper.getTarget(), 0.8f);
}
