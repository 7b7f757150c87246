/*
 * Carries an update check from the settings through a web request to a prompt, across two threads.
 * The message thread decides whether to ask and fills the job fields; the worker fetches and
 * parses the answer, compares versions and posts the prompt back to the message thread. The
 * settings file is opened afresh at each stage, so a choice made in another editor meanwhile is
 * seen before the prompt appears. The stream pointer has a lock because cancelling comes from a
 * different thread than the request.
 */
#include "UpdateCheck.h"

#include "UpdateServiceAddresses.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "OrnDataFolder.h"
#include "OrnPropertiesFileCheck.h"
#include "OrnTextFile.h"

namespace
{
const char* const disabledKey = "updateCheckDisabled";
const char* const lastPromptKey = "lastUpdatePromptMs";
const char* const skippedKey = "skippedUpdateVersion";
const char* const addressKey = "updateServiceAddress";

// One day: 24 * 60 * 60 * 1000 ms.
constexpr juce::int64 quietPeriodMs = 86400000;

juce::String answerText (const juce::var& value)
{
    // The word "null" counts as no value; otherwise it would pass for a product page and keep the
    // download page from being used.
    const auto text = value.toString().trim();
    return text == "null" ? juce::String() : text;
}

bool isHttps (const juce::String& address)
{
    // The scheme alone is 8 characters, so something must follow it.
    return address.startsWithIgnoreCase ("https://") && address.length() > 8;
}

void recordPromptTime (juce::PropertiesFile& settings)
{
    // Saves whatever else was changed in the same settings object too, which is how a skipped
    // version reaches the disk along with the time.
    settings.setValue (lastPromptKey, juce::String (juce::Time::currentTimeMillis()));
    settings.saveIfNeeded();
}
}

UpdateCheck::UpdateCheck()
    : juce::Thread ("Update check")
{
}

UpdateCheck::~UpdateCheck()
{
    // The order matters: with the exit flag set first, a worker that has not yet published its
    // stream sees the flag and gives up, and one that has is cancelled. Only then is the thread
    // waited for.
    signalThreadShouldExit();
    cancelRequest();
    stopThread (totalTimeoutMs);
}

// The data folder, not the old per-product folder: the start-up move empties that one, which
// would forget the skipped version and the quiet period on every second start.
juce::File UpdateCheck::getSettingsLocation()
{
    return OrnDataFolder::get().getChildFile ("ORK8810UpdateCheck.settings");
}

juce::PropertiesFile::Options UpdateCheck::makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ORK8810UpdateCheck";
    options.filenameSuffix = ".settings";
    options.ignoreCaseOfKeyNames = true;
    // Zero saves each change at once instead of after a delay.
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

std::unique_ptr<juce::PropertiesFile> UpdateCheck::getSettingsFile()
{
    // The framework reads the file with its unchecked XML reader. A damaged file that cannot
    // be moved out of its way leaves the check with no stored settings rather than crashing
    // every editor that opens.
    const auto location = getSettingsLocation();
    const bool readable = OrnPropertiesFileCheck::admit (location, "update check settings");
    return std::make_unique<juce::PropertiesFile> (readable ? location : juce::File(), makeSettingsOptions());
}

bool UpdateCheck::isPromptThrottled()
{
    const auto last = getSettingsFile()->getValue (lastPromptKey).getLargeIntValue();

    // A missing or unreadable time reads as 0 and counts as never prompted.
    if (last <= 0)
        return false;

    // Unsigned on purpose of the result: a stored time in the future wraps round to a huge elapsed
    // time, so a clock that was set back does not silence the prompt. With now = 1000 and last =
    // 5000 the difference is 2^64 - 4000, far beyond the quiet period.
    const auto elapsed = (juce::uint64) juce::Time::currentTimeMillis() - (juce::uint64) last;
    return elapsed < (juce::uint64) quietPeriodMs;
}

juce::String UpdateCheck::channelBaseAddress()
{
    const juce::String channel (ORK_UPDATE_CHANNEL);

    if (channel == "dev")
        return ORK_UPDATE_ADDRESS_DEV;

    if (channel == "beta")
        return ORK_UPDATE_ADDRESS_BETA;

    // Any channel name other than the two above ends up here.
    return ORK_UPDATE_ADDRESS_RELEASE;
}

juce::String UpdateCheck::installedVersion()
{
   #ifdef JucePlugin_VersionString
    return JucePlugin_VersionString;
   #else
    return "1.0.39";
   #endif
}

bool UpdateCheck::isNewer (const juce::String& installed, const juce::String& latest)
{
    auto fields = [] (const juce::String& version)
    {
        return juce::StringArray::fromTokens (version.trim(), ".", {});
    };

    const auto a = fields (installed);
    const auto b = fields (latest);

    // Runs to the longer version's length; a field past the end is an empty string and reads as 0.
    // So 1.0 against 1.0.0 is not newer, while 1.0.9 against 1.0.10 is, because 9 and 10 are
    // compared as numbers.
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        const auto x = a[i].getLargeIntValue();
        const auto y = b[i].getLargeIntValue();

        if (x != y)
            return x < y;
    }

    return false;
}

bool UpdateCheck::parseAnswer (const juce::String& body, UpdateCheckResult& out)
{
    juce::var root;

    // The answer comes from the network: the framework's parser recurses once per nesting level.
    if (! OrnTextFile::parseJson (body, root) || ! root.isObject())
        return false;

    out.productPage = answerText (root.getProperty ("productPageUrl", {}));
    out.downloadPage = answerText (root.getProperty ("downloadPageUrl", {}));

    // Each level is checked to be an object before it is read, so an answer of another shape gives
    // an empty version and the parse fails. The pages may be empty without failing it.
    const auto latest = root.getProperty ("latest", {});
    const auto windows = latest.isObject() ? latest.getProperty ("windows", {}) : juce::var();
    out.latestVersion = windows.isObject() ? windows.getProperty ("version", {}).toString().trim() : juce::String();

    return out.latestVersion.isNotEmpty();
}

void UpdateCheck::start (juce::Component* editor, const juce::String& baseAddress, const juce::String& productId)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isThreadRunning())
        return;

    const auto settings = getSettingsFile();

    if (settings->getBoolValue (disabledKey, false) || isPromptThrottled())
        return;

    jobBaseAddress = baseAddress;

    if (jobBaseAddress.isEmpty())
        jobBaseAddress = settings->getValue (addressKey).trim();

    if (jobBaseAddress.isEmpty())
        jobBaseAddress = channelBaseAddress();

    // Written while no request thread runs; the worker reads these fields without a lock once
    // started, so they must be complete before startThread.
    jobEditor = editor;
    jobProductId = productId;
    startThread();
}

void UpdateCheck::cancelRequest()
{
    const juce::ScopedLock sl (streamLock);

    if (activeStream != nullptr)
        activeStream->cancel();
}

bool UpdateCheck::fetchLatestRelease (UpdateCheckResult& out)
{
    auto base = jobBaseAddress;

    // Stops a base that ends in slashes from giving a doubled slash in the request path.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    juce::WebInputStream stream (juce::URL (base + "/products/" + jobProductId + "/release"), false);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (5);

    {
        // Testing the flag and publishing the stream under one lock leaves no gap in which a
        // cancel could miss both.
        const juce::ScopedLock sl (streamLock);

        if (threadShouldExit())
            return false;

        activeStream = &stream;
    }

    // Taken before connecting, so the time spent on the connection counts against the reading loop
    // below.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) totalTimeoutMs;
    juce::MemoryOutputStream body;
    bool complete = false;

    if (stream.connect (nullptr))
    {
        const auto status = stream.getStatusCode();

        if (status >= 200 && status < 300)
        {
            char buffer[4096];

            while (! threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
            {
                const auto n = stream.read (buffer, (int) sizeof (buffer));

                if (n <= 0)
                {
                    // Set only when the stream ended without an error. Leaving the loop by the
                    // deadline, the exit flag or the size limit keeps it false, so a cut-off
                    // answer is not parsed.
                    complete = stream.isExhausted() && ! stream.isError();
                    break;
                }

                // Tested before the write, so the body stays within 65536 bytes: 61440 held plus
                // 4096 read is still accepted, one byte more is refused.
                if (body.getDataSize() + (size_t) n > (size_t) maxAnswerBytes)
                    break;

                body.write (buffer, (size_t) n);
            }
        }
    }

    {
        // The stream is a local of this method; the pointer must be cleared before it goes, or a
        // later cancel would reach a destroyed object.
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
    }

    return complete && ! threadShouldExit() && parseAnswer (body.toUTF8(), out);
}

void UpdateCheck::run()
{
    UpdateCheckResult result;

    if (! fetchLatestRelease (result) || ! isNewer (installedVersion(), result.latestVersion))
        return;

    // The message may run after this object is gone, so it carries its own copies and calls a
    // static method instead of capturing this.
    juce::MessageManager::callAsync ([editor = jobEditor, result, opener = openPage]
                                     {
                                         showPrompt (editor, result, opener);
                                     });
}

void UpdateCheck::showPrompt (juce::Component::SafePointer<juce::Component> editor,
                              const UpdateCheckResult& result,
                              std::function<void (const juce::URL&)> opener)
{
    if (editor == nullptr)
        return;

    const auto settings = getSettingsFile();

    // Asked again because another editor may have prompted, or the player chosen to skip, while
    // the request ran. The skip matches one exact version text, so the next release prompts again.
    if (settings->getBoolValue (disabledKey, false)
        || settings->getValue (skippedKey) == result.latestVersion
        || isPromptThrottled())
        return;

    const auto page = result.productPage.isNotEmpty() ? result.productPage : result.downloadPage;
    // Recorded before the alert opens, so a second answer arriving while it is still open is held
    // back. The time is renewed when the player answers.
    recordPromptTime (*settings);

    const auto installed = installedVersion();
    const auto message = TRANS ("A newer version of ORK8810 is available.") + "\n\n"
                       + TRANS ("Installed: ") + installed + "\n"
                       + TRANS ("Latest: ") + result.latestVersion;

    new bxjuce::BxAlertComponent (editor.getComponent(), TRANS ("Update Available"), message,
                                  { TRANS ("Download"), TRANS ("Skip this version"), TRANS ("Close") },
                                  0,
                                  [latest = result.latestVersion, page, opener] (int button)
                                  {
                                      handlePromptResult (button, latest, page, opener);
                                  });
}

void UpdateCheck::handlePromptResult (int button, const juce::String& latestVersion, const juce::String& page,
                                      const std::function<void (const juce::URL&)>& opener)
{
    const auto settings = getSettingsFile();

    // Button numbers start at 1 in the order of the labels: 1 opens the page, 2 skips the version.
    // Any other value only renews the prompt time.
    if (button == 2)
        settings->setValue (skippedKey, latestVersion);

    recordPromptTime (*settings);

    // The page comes from the network: only a secure web page is handed to the browser, never
    // a local file or another scheme's handler.
    if (button == 1 && isHttps (page) && opener)
        opener (juce::URL (page));
}
