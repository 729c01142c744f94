// The VST3 editor in a host as plain as X11 allows: a window of the host's own made with Xlib
// alone, on a display without a window manager (the test's private virtual display), and the
// X library's default error handler, which ends the process on any error. The editor must
// attach there, show its window inside the host's, and come off again, with the host alive.
// Nothing but the dynamic loader, Xlib and the SDK's interface headers is used.
#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace Steinberg;

namespace
{
// The host's side of the case; its exit code says how far it got.
enum Step
{
    attachedAndShown = 0,
    noDisplay = 10,
    noModule,
    noController,
    noView,
    attachRefused,
    editorNeverShown
};

bool hasChildWindow (Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;

    if (children != nullptr)
        XFree (children);

    return count > 0;
}

int hostTheEditor()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return noDisplay;

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 600, 600, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);

    // VELMOR_TEST_VST3_MODULE runs the case against another build's module.
    const auto* other = std::getenv ("VELMOR_TEST_VST3_MODULE");
    auto* handle = dlopen (other != nullptr && *other != '\0' ? other : VELMOR_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    auto entry = handle != nullptr ? reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")) : nullptr;
    auto getFactory = handle != nullptr ? reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory")) : nullptr;

    if (entry == nullptr || getFactory == nullptr || ! entry (handle))
        return noModule;

    auto* factory = getFactory();
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;

    for (int32 index = 0; index < factory->countClasses(); ++index)
    {
        PClassInfo info;

        if (factory->getClassInfo (index, &info) != kResultOk)
            continue;

        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
            factory->createInstance (info.cid, Vst::IEditController_iid, reinterpret_cast<void**> (&controller));
    }

    if (component == nullptr || controller == nullptr
        || component->initialize (nullptr) != kResultOk || controller->initialize (nullptr) != kResultOk)
        return noController;

    // The editor belongs to the component's processor, which the two find through their
    // connection points.
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));

    if (componentPoint == nullptr || controllerPoint == nullptr)
        return noController;

    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    auto* view = controller->createView (Vst::ViewType::kEditor);

    if (view == nullptr)
        return noView;

    if (view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) != kResultOk)
        return attachRefused;

    // The editor's window appears inside the host's once the plug-in's message thread has
    // made it; a host that dies of an X error never gets here.
    auto shown = false;

    for (auto waited = 0; waited < 200 && ! shown; ++waited)
    {
        XSync (display, False);
        shown = hasChildWindow (display, window);

        if (! shown)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    view->removed();
    view->release();
    XSync (display, False);
    return shown ? attachedAndShown : editorNeverShown;
}
} // namespace

TEST (Vst3BareWindowTest, editorAttachesToAPlainWindowWithoutAWindowManager)
{
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
        _exit (hostTheEditor());

    int status = 0;
    waitpid (child, &status, 0);
    ASSERT_FALSE (WIFSIGNALED (status)) << "the host died of signal " << WTERMSIG (status);
    // The X library's default handler ends the process with 1 on an error.
    EXPECT_EQ (WEXITSTATUS (status), attachedAndShown);
}
