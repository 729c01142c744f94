#pragma once

namespace stm
{
/** A value that moves towards a target, one step per call. */
class RamperBase
{
public:
    virtual ~RamperBase() = default;

    /** Moves one step towards the target and returns the value reached. */
    virtual float getNextValue() = 0;
};
} // namespace stm
