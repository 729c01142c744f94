#include "hostguard/X11AtomPreparer.h"

#include <dlfcn.h>

#include <mutex>

namespace
{
// Every atom the framework's X11 window code (JUCE 7 and 8) reads only if it exists.
const char* const atomNames[] {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_MOVERESIZE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS",
    "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
};

// The X library's functions, reached the way the framework reaches them: loaded at run time,
// so that the plug-in needs no X library to load.
using OpenDisplay = void* (*) (const char*);
using InternAtom = unsigned long (*) (void*, const char*, int);
using CloseDisplay = int (*) (void*);

void createAtoms()
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return;

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

    if (openDisplay != nullptr && internAtom != nullptr && closeDisplay != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            // An atom, once created, lasts as long as the server.
            for (const auto* name : atomNames)
                internAtom (display, name, 0);

            closeDisplay (display);
        }
    }

    dlclose (library);
}
} // namespace

void X11AtomPreparer::prepare()
{
    static std::once_flag once;
    std::call_once (once, createAtoms);
}
