#pragma once

/** Points DISPLAY at the display this test program was given, before the framework starts.

    A test program reaches no display but the private one its runner started for it
    (editor/with-xvfb.sh names that one in VELMOR_TEST_DISPLAY), whatever the caller's DISPLAY
    says: without DISPLAY the framework connects to display :0, which may be another test's
    private display, and when that one shuts down the framework ends the whole program. Any other
    program then sees DISPLAY=none, a name without a display number that the X library refuses
    before connecting anywhere, so the framework runs without a display.
*/
void useOnlyTheTestDisplay();
