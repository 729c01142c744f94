#pragma once

#include "dsp/RamperBase.h"

namespace stm
{
/** Moves towards its target by a fixed amount per call and lands on it exactly.

    There is no time base: a new target simply continues from the value reached so far.
*/
class RamperLinear : public RamperBase
{
public:
    explicit RamperLinear (float stepSize);

    void setTarget (float newTarget);
    float getNextValue() override;

    /** Ends any glide: the next value is the target. */
    void skipToTarget();

    float getTarget() const { return target; }

private:
    float current = 0.0f;
    float target = 0.0f;
    float step;
    float direction = 1.0f;
};
} // namespace stm
