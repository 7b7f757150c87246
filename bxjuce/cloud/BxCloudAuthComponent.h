#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bxjuce
{

/**
    Signs a user in to Google Drive or OneDrive by the OAuth 2.0 device-authorisation grant:
    shows the short user code and the verification address, polls the token endpoint until the
    user has approved the sign-in in a browser, and hands the tokens to its owner.

    Everything runs on the message thread; requests go through sendFormRequest. Replies that
    belong to a flow that has ended (cancelled, succeeded, failed or restarted) are ignored, and
    only one token request is in flight at a time.
*/
class BxCloudAuthComponent : public juce::Component,
                             private juce::Timer,
                             private juce::Button::Listener
{
public:
    enum Service : int
    {
        google    = 0,
        microsoft = 1
    };

    struct Settings
    {
        /** Base of Google's OAuth endpoints; "device/code" and "token" are appended. */
        juce::String googleOAuthBase { "https://oauth2.googleapis.com/" };
        juce::String googleScope { "https://www.googleapis.com/auth/drive.file" };
        juce::String googleDeviceLoginPage { "https://www.google.com/device" };
        /** Base of the Microsoft identity platform; "consumers/oauth2/v2.0/..." is appended. */
        juce::String microsoftBase { "https://login.microsoftonline.com/" };
        juce::String microsoftDeviceLoginPage { "https://microsoft.com/devicelogin" };
        /** Length of one second of the service's poll interval. */
        int secondMs = 1000;
        int maxPolls = 120;
        /** How long a copy button shows "Copied!". */
        int copiedFeedbackMs = 1000;
    };

    BxCloudAuthComponent();
    explicit BxCloudAuthComponent (Settings settings);
    ~BxCloudAuthComponent() override;

    std::function<void (bool success, juce::String error, juce::String accessToken, juce::String refreshToken)> onComplete;
    std::function<void()> onCancel;

    /** Opens the verification address; by default in the system browser, never through a shell. */
    std::function<bool (const juce::String&)> openUrl;

    /** Puts a text where the user can paste it; by default on the system clipboard. */
    std::function<void (const juce::String&)> copyText;

    int service = google;
    juce::String googleClientId, googleClientSecret;
    juce::String microsoftClientId, microsoftClientSecret;

    void startAuthentication();
    void cancelAuthentication();

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isPollingForToken() const noexcept   { return isPolling; }
    int getPollCount() const noexcept         { return pollCount; }
    int getPollInterval() const noexcept      { return pollInterval; }
    int getPollPeriodMs() const noexcept      { return getTimerInterval(); }
    double getProgress() const noexcept       { return progress; }
    const juce::String& getUserCode() const noexcept        { return userCode; }
    const juce::String& getVerificationUrl() const noexcept { return verificationUrl; }
    juce::String getUserCodeText() const      { return userCodeLabel->getText(); }
    juce::String getInstructionsText() const  { return instructionsLabel->getText(); }
    juce::Button& getVerificationLink()       { return *verificationLink; }
    juce::Button& getCancelButton()           { return *cancelButton; }
    juce::Button& getCopyUrlButton()          { return *copyUrlButton; }
    juce::Button& getCopyCodeButton()         { return *copyCodeButton; }

    /** The default way to open an address: xdg-open (or open on macOS) started directly with the
        address as its one argument, or the Windows shell's open verb. */
    static bool openInBrowser (const juce::String& address);

private:
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    void handleDeviceCodeResponse (const juce::String& text);
    void showDeviceCode();
    void pollForToken();
    void handleTokenResponse (const juce::String& text);
    void completeAuthentication();
    void failAuthentication (const juce::String& message);
    void copyToClipboard (const juce::String& text);
    void openVerificationUrl();
    void resetFlow();
    void showIdleDisplay();

    juce::String clientId() const;
    juce::String clientSecret() const;
    juce::String tokenEndpoint() const;

    Settings settings;
    bool isPolling = false;
    juce::String deviceCode, userCode, verificationUrl;
    int pollCount = 0;
    int pollInterval = 5;
    double progress = 0.0;
    int flow = 0;
    bool pollInFlight = false;

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> instructionsLabel;
    std::unique_ptr<juce::Label> userCodeLabel;
    std::unique_ptr<juce::HyperlinkButton> verificationLink;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::TextButton> copyUrlButton;
    std::unique_ptr<juce::TextButton> copyCodeButton;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxCloudAuthComponent)
};

} // namespace bxjuce
