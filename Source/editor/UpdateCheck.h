#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What the update service said: the latest version and the pages that offer it (each empty
    when the answer had none). */
struct UpdateCheckResult
{
    juce::String latestVersion, productPage, downloadPage;
};

/** Asks the update service, once per processor, whether a newer version exists, and offers it
    over the editor that started the check.

    The request runs on a thread that this object owns; its destructor cancels the request and
    joins the thread, so a host may unload the plug-in while a request is under way. A request
    never takes longer than a fixed total time and never reads more than a bounded answer. The
    prompt is tied to the editor that started the check: when that editor is gone by the time the
    answer arrives, nothing is shown. A settings file in the data folder throttles the prompt to
    once a day, remembers a skipped version and lets the check be switched off. */
class UpdateCheck final : private juce::Thread
{
public:
    UpdateCheck();
    ~UpdateCheck() override;

    /** Starts the request for productId. An empty base address means the one the settings file
        names, else the build channel's. Does nothing while a request is under way, when the
        check is switched off, or while the prompt is in its quiet period. */
    void start (juce::Component* editor, const juce::String& baseAddress, const juce::String& productId);

    /** True while the request thread runs. */
    bool isChecking() const { return isThreadRunning(); }

    /** Opens a page of the answer; only https addresses ever reach it. Tests replace it. */
    std::function<void (const juce::URL&)> openPage = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    static juce::File getSettingsLocation();
    static juce::PropertiesFile::Options makeSettingsOptions();
    static std::unique_ptr<juce::PropertiesFile> getSettingsFile();
    static bool isPromptThrottled();

    /** The base address of the build channel's update service. */
    static juce::String channelBaseAddress();

    /** Dotted versions compared field by field by their leading integers. */
    static bool isNewer (const juce::String& installed, const juce::String& latest);

    /** The answer's fields; false when the text is no answer of the service. */
    static bool parseAnswer (const juce::String& body, UpdateCheckResult& out);

    static juce::String installedVersion();

    static constexpr int connectionTimeoutMs = 8000;
    static constexpr int totalTimeoutMs = 20000;
    static constexpr int maxAnswerBytes = 64 * 1024;

private:
    void run() override;
    bool fetchLatestRelease (UpdateCheckResult& out);
    void cancelRequest();

    static void showPrompt (juce::Component::SafePointer<juce::Component> editor,
                            const UpdateCheckResult& result,
                            std::function<void (const juce::URL&)> opener);
    static void handlePromptResult (int button, const juce::String& latestVersion, const juce::String& page,
                                    const std::function<void (const juce::URL&)>& opener);

    juce::Component::SafePointer<juce::Component> jobEditor;
    juce::String jobBaseAddress, jobProductId;

    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
