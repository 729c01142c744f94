/*
 * Overwrites DISPLAY with VELMOR_TEST_DISPLAY, or with "none" if that is unset.
 */
#include "support/TestDisplay.h"

#include <cstdlib>

void useOnlyTheTestDisplay()
{
    const auto* given = std::getenv ("VELMOR_TEST_DISPLAY");
    setenv ("DISPLAY", given != nullptr ? given : "none", 1);
}
