/*
 * Glides a value to its target in fixed steps; setTarget picks the sign that getNextValue then
 * applies.
 */
#include "dsp/RamperLinear.h"
#include "dsp/ExactlyEqual.h"

#include <cmath>

namespace stm
{
RamperLinear::RamperLinear (float stepSize)
    : step (std::abs (stepSize))
{
}

void RamperLinear::setTarget (float newTarget)
{
    target = newTarget;
    direction = newTarget > current ? 1.0f : -1.0f;
}

float RamperLinear::getNextValue()
{
    if (exactlyEqual (current, target))
        return current;

    // With a step of 0.1, 0.95 goes to a target of 1, not to 1.05.
    if (step >= std::abs (target - current))
        current = target;
    else
        current += step * direction;

    return current;
}

void RamperLinear::skipToTarget()
{
    current = target;
}
} // namespace stm
