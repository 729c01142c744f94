#include "support/TestDisplay.h"

#include <cstdlib>

void useOnlyTheTestDisplay()
{
#ifdef _WIN32
    // Windows programs draw through the system's own windowing, not through an X display (Wine
    // picks its display from the environment it was started in).
#else
    const auto* given = std::getenv ("VELMOR_TEST_DISPLAY");
    setenv ("DISPLAY", given != nullptr ? given : "none", 1);
#endif
}
