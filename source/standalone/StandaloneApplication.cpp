// The standalone application: the framework's own, with these differences. The framework's
// always builds a window, and crashes where there is no display (a server, a CI machine); this
// one runs the processor between the audio devices without a window there, on JACK whenever a
// JACK server runs. A settings file that the framework could not read safely is set aside before
// it is read (see SettingsFileCheck.h). The window's options menu holds the factory presets (see
// StandaloneWindow.h). And on Linux SIGINT and SIGTERM save the effect's state, as closing the
// window does; on Windows, where the program has no console, closing it is the framework's quit.
#include "standalone/QuitSignals.h"
#include "standalone/SettingsFileCheck.h"
#include "standalone/StandaloneWindow.h"

#include <csignal>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
void ignoreJackMessage (const char*) {}

// Where no JACK server runs, the JACK library prints several lines for each look the framework
// takes for one; the framework silences the library itself only once it has a server. The
// framework loads the library at run time and keeps it, so the program does the same, and that
// one library is silenced from the start.
void silenceJackLibrary()
{
    using SetMessageFunction = void (*) (void (*) (const char*));

    if (auto* library = dlopen ("libjack.so.0", RTLD_LAZY))
        for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<SetMessageFunction> (dlsym (library, name)))
                set (ignoreJackMessage);
}
#else
void silenceJackLibrary() {}
#endif

class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication()
    {
        // The framework's settings file: VELMOR.settings in the user's settings folder.
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #else
        options.folderName = "";
       #endif
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // A damaged settings file that could not be set aside is not read: the program keeps
        // its settings in memory for this run.
        auto* properties = setAsideIfDamaged (options) ? static_cast<juce::PropertySet*> (settings.getUserSettings())
                                                       : &settingsInMemory;

        silenceJackLibrary();
        quitSignals = std::make_unique<QuitSignals> ([this] (int signalNumber) { quitOnSignal (signalNumber); });
        const auto audioSetupSaved = properties->containsKey ("audioSetup");

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // No display: the processor plays between the audio devices without a window, and
            // nobody can choose a device, so a running JACK server is always taken.
            pluginHolder = std::make_unique<juce::StandalonePluginHolder> (properties, false);
            preferJack (pluginHolder->deviceManager);
            return;
        }

        mainWindow = std::make_unique<StandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            properties);

        // A first start in a studio plays through JACK; later ones keep the device chosen.
        if (! audioSetupSaved)
            preferJack (mainWindow->getDeviceManager());

        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // However the quit began (the window closed, SIGINT, SIGTERM), the state is kept.
        if (auto* holder = currentHolder())
            holder->savePluginState();

        pluginHolder = nullptr;
        mainWindow = nullptr;
        settings.saveIfNeeded();
        quitSignals = nullptr;

        if (endingSignal != 0)
            QuitSignals::endBy (endingSignal);
    }

    void systemRequestedQuit() override
    {
        if (auto* holder = currentHolder())
            holder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::StandalonePluginHolder* currentHolder() const
    {
        if (mainWindow != nullptr)
            return mainWindow->getPluginHolder();

        return pluginHolder.get();
    }

    // SIGINT quits as the framework's Ctrl-C does (exit status 0); SIGTERM quits the same way and
    // then ends the process by the signal, as whoever sent it expects.
    void quitOnSignal (int signalNumber)
    {
        if (signalNumber != SIGINT)
            endingSignal = signalNumber;

        systemRequestedQuit();
    }

    static void preferJack (juce::AudioDeviceManager& devices)
    {
        for (auto* type : devices.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;

            // The framework's JACK type, scanned when the devices were set up, lists the
            // server's clients only while a server runs.
            if (! type->getDeviceNames (false).isEmpty() && devices.getCurrentAudioDeviceType() != type->getTypeName())
                devices.setCurrentAudioDeviceType (type->getTypeName(), true);
        }
    }

    juce::PropertiesFile::Options options;
    juce::ApplicationProperties settings;
    juce::PropertySet settingsInMemory;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<StandaloneWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    int endingSignal = 0;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApplication();
}
