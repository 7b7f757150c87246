/*
 * Runs the standalone program from start to exit. Startup takes the instance lock, then has the
 * settings file checked before it is opened, builds the window on it and starts listening for the
 * termination signal. Saving takes two steps wherever it happens: the plug-in holder puts the
 * processor's state into the settings, then appProperties writes them to disk. A request to quit
 * comes back by timer until no modal component is left.
 */
#include "OrnStandAloneApp.h"

#include "ORNAudioProcessor.h"
#include "OrnPropertiesFileCheck.h"
#include "OrnDataFolder.h"
#include "OrnInterruptedSaves.h"
#include "OrnStandaloneWindow.h"

namespace juce
{

OrnStandAloneApp::OrnStandAloneApp()
{
    PropertiesFile::Options options;
    options.applicationName = "ORK8810";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    // A changed value is written about three seconds later, so code that needs it on disk at once
    // must call saveIfNeeded.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = PropertiesFile::storeAsXML;

    appProperties.setStorageParameters (options);
}

OrnStandAloneApp::~OrnStandAloneApp() = default;

const String OrnStandAloneApp::getApplicationName()
{
    return "ORK8810";
}

const String OrnStandAloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

StandaloneFilterWindow* OrnStandAloneApp::createWindow()
{
    const StandalonePluginHolder::PluginInOuts stereoInAndOut[] { { 2, 2 } };
    const Array<StandalonePluginHolder::PluginInOuts> channels (stereoInAndOut, 1);

    // The framework reads the settings file whole with its unchecked XML reader; it sees only
    // a file that the checked readers passed. One that is damaged and cannot even be set aside
    // leaves the program without stored settings for this run.
    const auto settingsFile = appProperties.getStorageParameters().getDefaultFile();
    OrnInterruptedSaves::removeLeftovers (settingsFile.getParentDirectory(), { settingsFile.getFileName() });
    // The check has to come first, because getUserSettings opens and parses the file. With a null
    // result the window is built without settings.
    auto* settings = OrnPropertiesFileCheck::admit (settingsFile, "standalone settings") ? appProperties.getUserSettings() : nullptr;

    // The settings stay the property of appProperties, hence the false; the window must therefore
    // be gone before appProperties is.
    return new OrnStandaloneWindow (getApplicationName(),
                                    LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
                                    settings,
                                    false,
                                    {},
                                    nullptr,
                                    channels);
}

void OrnStandAloneApp::initialise (const String&)
{
    instanceLock = std::make_unique<OrnInstanceLock> (OrnDataFolder::get());

    if (! instanceLock->isOnlyInstance())
    {
        // quit only posts a request, so the return is needed to keep the window from being built.
        // shutdown still runs afterwards, with mainWindow null.
        quit();
        return;
    }

    ORNAudioProcessor::setStandaloneStateSaver ([] { saveStateIfStandalone(); });
    mainWindow.reset (createWindow());
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);

    terminationSignal = std::make_unique<OrnTerminationSignal> ([]
    {
        if (auto* app = JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}

// The instance lock is not released here, so it is still held while the settings are written.
void OrnStandAloneApp::shutdown()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    // The state is saved above because the holder goes with the window.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
    ORNAudioProcessor::setStandaloneStateSaver ({});

    // Kept to the end: a second SIGTERM while the state is written must not cut it short.
    terminationSignal = nullptr;
}

void OrnStandAloneApp::systemRequestedQuit()
{
    auto& modal = *ModalComponentManager::getInstance();
    const int count = modal.getNumModalComponents();

    // Index 0 is the most recent; the one that became modal first goes first.
    Array<Component::SafePointer<Component>> open;

    // With three open, the indices run 2, 1, 0, oldest first. Safe pointers are used because
    // closing one component may delete another.
    for (int i = count; --i >= 0;)
        open.add (modal.getModalComponent (i));

    for (auto& component : open)
        if (component != nullptr)
            component->exitModalState (0);

    if (count > 0)
    {
        // Modal components finish closing through the message loop, so the request is repeated
        // after 100 ms and counts them afresh.
        Timer::callAfterDelay (100, []
        {
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        return;
    }

    quit();
}

void OrnStandAloneApp::saveStateIfStandalone()
{
    // There is no holder in the plug-in, nor before the window exists.
    if (StandalonePluginHolder::getInstance() == nullptr)
        return;

    if (auto* app = dynamic_cast<OrnStandAloneApp*> (JUCEApplicationBase::getInstance()))
        savePluginStateAndProperties (*app);
}

void OrnStandAloneApp::savePluginStateAndProperties (OrnStandAloneApp& app)
{
    if (auto* holder = StandalonePluginHolder::getInstance())
        holder->savePluginState();

    app.appProperties.saveIfNeeded();
}

} // namespace juce

JUCE_CREATE_APPLICATION_DEFINE (juce::OrnStandAloneApp)
