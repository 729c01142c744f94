#pragma once

/** Makes sure the X server knows the window-manager atoms that the framework's window code
    looks up without creating them.

    The framework reads atoms such as "WM_PROTOCOLS" only if they exist, and sets the property
    of such an atom on every window it makes, also when the atom was missing and its number is
    0. On a display where no window manager or toolkit has created them (a bare X server, a
    host that uses plain Xlib) that is a BadAtom error, and a host with the X library's default
    error handler ends. Creating the atoms first, once per process, leaves the framework
    nothing missing. Does nothing where there is no X display or no X library.
*/
class X11AtomPreparer
{
public:
    static void prepare();
};
