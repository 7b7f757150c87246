/*
 * Runs a device-code sign-in as a chain of asynchronous steps: one request fetches the codes, a
 * timer then sends token requests, and the reply handlers either end the flow or let the timer go
 * on. The flow counter ties the steps together: a request keeps the number it started with, and
 * its reply counts only while that number and isPolling still hold. Success, failure and
 * cancelling all stop the timer, clear isPolling and raise the counter. Client ids, service and
 * callbacks must be set before startAuthentication, which can report a failure before it returns.
 */
#include "BxCloudAuthComponent.h"
#include "BxCloudHttp.h"
#include "OrnTextFile.h"
#include "BxOAuthFormRequest.h"

namespace bxjuce
{

BxCloudAuthComponent::BxCloudAuthComponent() : BxCloudAuthComponent (Settings()) {}

BxCloudAuthComponent::BxCloudAuthComponent (Settings s) : settings (std::move (s))
{
    // Both actions are public members with working defaults, so an owner can replace them after
    // construction.
    openUrl = [] (const juce::String& address) { return openInBrowser (address); };
    copyText = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };

    titleLabel = std::make_unique<juce::Label> ("title", juce::translate ("Authentication required"));
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setFont (juce::FontOptions (20.0f, juce::Font::bold));

    instructionsLabel = std::make_unique<juce::Label> ("instructions",
        juce::translate ("1. Click URL or go to the URL below") + "\n" + juce::translate ("2. Enter the code") + "\n"
            + juce::translate ("3. Complete authentication"));
    instructionsLabel->setJustificationType (juce::Justification::centred);

    userCodeLabel = std::make_unique<juce::Label> ("userCode", juce::translate ("Waiting for code..."));
    userCodeLabel->setJustificationType (juce::Justification::centred);
    userCodeLabel->setFont (juce::FontOptions (26.0f, juce::Font::bold));

    // The link carries no address of its own (it would open it unchecked); a click goes through
    // the panel's checked opener instead.
    verificationLink = std::make_unique<juce::HyperlinkButton> (juce::String(), juce::URL());
    verificationLink->onClick = [this] { openVerificationUrl(); };
    cancelButton = std::make_unique<juce::TextButton> (juce::translate ("Cancel"));
    copyUrlButton = std::make_unique<juce::TextButton> (juce::translate ("Copy URL"));
    copyCodeButton = std::make_unique<juce::TextButton> (juce::translate ("Copy Code"));
    // The bar keeps a reference to progress, so the other methods only change that member and ask
    // for a repaint; its range is 0.0 to 1.0.
    progressBar = std::make_unique<juce::ProgressBar> (progress);

    // The casts give the list one common element type. Adding a child here passes no ownership;
    // the unique_ptr members keep it.
    for (juce::Component* c : { (juce::Component*) titleLabel.get(), (juce::Component*) instructionsLabel.get(),
                                (juce::Component*) userCodeLabel.get(), (juce::Component*) verificationLink.get(),
                                (juce::Component*) copyUrlButton.get(), (juce::Component*) copyCodeButton.get(),
                                (juce::Component*) progressBar.get(), (juce::Component*) cancelButton.get() })
        addAndMakeVisible (c);

    cancelButton->addListener (this);
    copyUrlButton->addListener (this);
    copyCodeButton->addListener (this);

    // Needs every child to exist, because it uses them unchecked. The same holds for setSize
    // below, which calls resized at once.
    showIdleDisplay();
    // Without keyboard focus the panel would not get the Escape key that keyPressed handles.
    setWantsKeyboardFocus (true);
    setSize (600, 320);
}

BxCloudAuthComponent::~BxCloudAuthComponent()
{
    isPolling = false;
    stopTimer();
    onComplete = nullptr;
    onCancel = nullptr;
    deviceCode.clear();
    userCode.clear();
    verificationUrl.clear();

    // A JUCE component takes itself out of its parent when destroyed, so the panel's child list is
    // empty before the base class destructor runs.
    titleLabel.reset();
    instructionsLabel.reset();
    userCodeLabel.reset();
    verificationLink.reset();
    cancelButton.reset();
    copyUrlButton.reset();
    copyCodeButton.reset();
    progressBar.reset();
}

// The address is checked before any launcher sees it. The result tells only whether the launcher
// could be started, not whether a page opened; the launched process goes on after the local
// ChildProcess object is gone.
bool BxCloudAuthComponent::openInBrowser (const juce::String& address)
{
    if (! BxCloudHttp::isSafeServiceUrl (address))
        return false;

   #if JUCE_WINDOWS
    return juce::URL (address).launchInDefaultBrowser();
   #else
    juce::ChildProcess launcher;
   #if JUCE_MAC
    return launcher.start (juce::StringArray { "open", address }, 0);
   #else
    return launcher.start (juce::StringArray { "xdg-open", address }, 0);
   #endif
   #endif
}

// Gives an empty id for an unknown service, which startAuthentication reports as an error. The id,
// the secret and the endpoint are looked up again for each poll, so service and the credentials
// must not change while a flow runs.
juce::String BxCloudAuthComponent::clientId() const
{
    return service == google ? googleClientId : service == microsoft ? microsoftClientId : juce::String();
}

juce::String BxCloudAuthComponent::clientSecret() const
{
    return service == google ? googleClientSecret : service == microsoft ? microsoftClientSecret : juce::String();
}

juce::String BxCloudAuthComponent::tokenEndpoint() const
{
    if (service == google)    return settings.googleOAuthBase + "token";
    if (service == microsoft) return settings.microsoftBase + "consumers/oauth2/v2.0/token";
    return {};
}

//==============================================================================
void BxCloudAuthComponent::resetFlow()
{
    isPolling = false;
    stopTimer();
    // Disowns replies still under way: a request sent in flow 3 finds flow 4 when it is answered
    // and is dropped.
    ++flow;
    // A dropped reply returns before it clears this flag, so the flag must be cleared here;
    // otherwise the new flow would wait forever for an answer that no longer counts.
    pollInFlight = false;
    deviceCode.clear();
    userCode.clear();
    verificationUrl.clear();
    pollCount = 0;
    // Five seconds is the standard's interval for a service that names none, and it undoes any
    // slow-down of an earlier flow.
    pollInterval = 5;
    progress = 0.0;
}

void BxCloudAuthComponent::showIdleDisplay()
{
    userCodeLabel->setText (juce::translate ("Waiting for code..."), juce::dontSendNotification);
    verificationLink->setButtonText (juce::translate ("Waiting for code..."));
    verificationLink->setTooltip (juce::translate ("Waiting for code..."));
    verificationLink->setEnabled (false);
    copyUrlButton->setEnabled (false);
    copyCodeButton->setEnabled (false);
    progressBar->repaint();
}

void BxCloudAuthComponent::startAuthentication()
{
    resetFlow();
    showIdleDisplay();
    setVisible (true);

    const bool isGoogle = service == google;
    titleLabel->setText (juce::translate (isGoogle ? "Google Drive Authentication" : "OneDrive Authentication"),
                         juce::dontSendNotification);

    // Google's device flow needs the secret as well as the id; for Microsoft the id alone is
    // enough.
    const bool missing = clientId().isEmpty() || (isGoogle && clientSecret().isEmpty());

    if ((service != google && service != microsoft) || missing)
    {
        failAuthentication (juce::translate (service == google ? "Google credentials not set"
                                             : service == microsoft ? "OneDrive credentials not set"
                                                                   : "No provider selected"));
        return;
    }

    // Set before the request goes out, because its reply is ignored unless isPolling holds. The
    // timer is still stopped, so no token request can go out without a device code.
    isPolling = true;
    userCodeLabel->setText (juce::translate ("Requesting authentication code..."), juce::dontSendNotification);

    const auto address = isGoogle ? settings.googleOAuthBase + "device/code"
                                  : settings.microsoftBase + "consumers/oauth2/v2.0/devicecode";
    const auto scope = isGoogle ? settings.googleScope : juce::String ("Files.ReadWrite offline_access");
    // Escaping keeps the two Microsoft scopes in one form value: the space between them is sent as
    // %20. The offline_access scope asks for a refresh token.
    const auto body = "client_id=" + BxCloudHttp::escape (clientId()) + "&scope=" + BxCloudHttp::escape (scope);
    const auto thisFlow = flow;

    sendFormRequest (this, address, body, [this, thisFlow] (bool ok, juce::String text, int status)
    {
        if (thisFlow != flow || ! isPolling)
            return;

        if (ok && status == 200)
            handleDeviceCodeResponse (text);
        else
            failAuthentication (juce::translate ("Failed to request device code: ") + text);
    });
}

void BxCloudAuthComponent::handleDeviceCodeResponse (const juce::String& text)
{
    const auto reply = OrnTextFile::parseJson (text);

    if (! reply.isObject())
        return failAuthentication (juce::translate ("Invalid response format"));

    // A service can also send an error object with status 200; other statuses never get here, as
    // the request's callback has already failed them with the raw reply.
    if (reply.getDynamicObject()->hasProperty ("error"))
    {
        auto message = reply["error"].toString();
        const auto description = reply.getProperty ("error_description", {}).toString();

        if (description.isNotEmpty())
            message << ": " << description;

        return failAuthentication (message);
    }

    deviceCode = reply.getProperty ("device_code", {}).toString();
    userCode = reply.getProperty ("user_code", {}).toString();

    // The two services name the address field differently; any other service leaves it empty and
    // fails the completeness check below.
    if (service == google)
        verificationUrl = reply.getProperty ("verification_url", {}).toString();
    else if (service == microsoft)
        verificationUrl = reply.getProperty ("verification_uri", {}).toString();

    // At least one second, so that a zero, negative or non-numeric interval cannot give a timer
    // without a pause. An interval of 0 becomes 1, which is a tick every 1000 ms with the default
    // settings.
    if (reply.getDynamicObject()->hasProperty ("interval"))
        pollInterval = juce::jmax (1, (int) reply["interval"]);

    if (deviceCode.isEmpty() || userCode.isEmpty() || verificationUrl.isEmpty())
        return failAuthentication (juce::translate ("Incomplete device code response"));

    // The address is shown as a link and handed to the browser: it must be a plain https address.
    if (! BxCloudHttp::isSafeServiceUrl (verificationUrl))
    {
        verificationUrl.clear();
        return failAuthentication (juce::translate ("Invalid verification address"));
    }

    showDeviceCode();
    progress = 0.3;
    progressBar->repaint();
    // Started last, once the codes are complete and the address is accepted. The first poll comes
    // one full interval later.
    startTimer (pollInterval * settings.secondMs);
}

void BxCloudAuthComponent::showDeviceCode()
{
    userCodeLabel->setText (userCode, juce::dontSendNotification);
    verificationLink->setButtonText (verificationUrl);
    verificationLink->setTooltip (verificationUrl);
    verificationLink->setEnabled (true);
    copyUrlButton->setEnabled (true);
    copyCodeButton->setEnabled (true);

    juce::String instructions;

    if (service == google || service == microsoft)
        instructions = juce::translate ("1. Click URL or go to ")
                     + (service == google ? settings.googleDeviceLoginPage : settings.microsoftDeviceLoginPage)
                     + "\n" + juce::translate ("2. Enter the code") + "\n" + juce::translate ("3. Complete authentication");

    instructionsLabel->setText (instructions, juce::dontSendNotification);
    repaint();
}

void BxCloudAuthComponent::timerCallback()
{
    if (isPolling)
        pollForToken();
}

void BxCloudAuthComponent::pollForToken()
{
    // A slow service must not pile up requests: the next poll waits for the last answer.
    if (pollInFlight)
        return;

    // Only requests really sent are counted, not ticks skipped while one is in flight. With
    // maxPolls at 120 the 120th request still goes out and the next free tick ends the flow, after
    // about ten minutes at five seconds each.
    if (++pollCount > settings.maxPolls)
        return failAuthentication (juce::translate ("Authentication timeout"));

    // Moves from 0.305 at the first poll to 0.9 at the 120th and stays there, leaving the last
    // step for success.
    progress = juce::jmin (0.9, 0.3 + 0.005 * pollCount);
    progressBar->repaint();

    juce::String body ("client_id=" + BxCloudHttp::escape (clientId()));

    // A public client has no secret, and an empty one is not sent.
    if (clientSecret().isNotEmpty())
        body << "&client_secret=" << BxCloudHttp::escape (clientSecret());

    body << "&device_code=" << BxCloudHttp::escape (deviceCode)
         << "&grant_type=urn:ietf:params:oauth:grant-type:device_code";

    pollInFlight = true;
    const auto thisFlow = flow;

    sendFormRequest (this, tokenEndpoint(), body, [this, thisFlow] (bool, juce::String text, int status)
    {
        // Returns without touching pollInFlight, since by now that flag can belong to a newer
        // flow.
        if (thisFlow != flow || ! isPolling)
            return;

        pollInFlight = false;

        // The standard answers "pending", "slow down", "denied" and "expired" with status 400,
        // so every reply is read; only a lost connection is simply polled again.
        if (status != 0)
            handleTokenResponse (text);
    });
}

void BxCloudAuthComponent::handleTokenResponse (const juce::String& text)
{
    const auto reply = OrnTextFile::parseJson (text);

    // A reply that is not a JSON object, such as a proxy's error page, does not end the sign-in;
    // the next tick asks again until maxPolls is reached.
    if (! reply.isObject())
        return;

    auto* object = reply.getDynamicObject();
    const auto accessToken = reply.getProperty ("access_token", {}).toString();

    if (accessToken.isNotEmpty())
    {
        const auto refreshToken = reply.getProperty ("refresh_token", {}).toString();
        // Ends the flow before the owner hears of it, so a handler that starts a new sign-in is
        // not undone afterwards.
        completeAuthentication();

        if (onComplete)
            onComplete (true, {}, accessToken, refreshToken);
        return;
    }

    if (! object->hasProperty ("error"))
    {
        // An empty token would pass for a sign-in that gives no access.
        if (object->hasProperty ("access_token"))
            failAuthentication (juce::translate ("Invalid token response"));

        return;
    }

    const auto error = reply["error"].toString();

    if (error == "authorization_pending")
        return;

    if (error == "slow_down")
    {
        // The standard asks for five more seconds each time: 5 becomes 10, then 15. The running
        // timer keeps its old period, so it is started again with the new one.
        pollInterval += 5;
        stopTimer();
        startTimer (pollInterval * settings.secondMs);
        return;
    }

    auto message = error;
    const auto description = reply.getProperty ("error_description", {}).toString();

    if (description.isNotEmpty())
        message << ": " << description;

    failAuthentication (message);
}

void BxCloudAuthComponent::completeAuthentication()
{
    stopTimer();
    isPolling = false;
    // Raised here too, so that nothing sent in this flow can be taken for an answer later.
    ++flow;
    progress = 1.0;
    progressBar->repaint();

    // The finished bar stays visible for a second. The panel may be deleted in that time, so the
    // delayed call holds a SafePointer instead of this.
    juce::Component::SafePointer<BxCloudAuthComponent> safe (this);
    juce::Timer::callAfterDelay (1000, [safe]
    {
        if (safe != nullptr)
            safe->setVisible (false);
    });
}

void BxCloudAuthComponent::failAuthentication (const juce::String& message)
{
    stopTimer();
    isPolling = false;
    ++flow;
    progress = 0.0;
    progressBar->repaint();

    // Called last, when the flow is fully closed. The codes and the address are kept until the
    // next reset.
    if (onComplete)
        onComplete (false, message, {}, {});
}

// Unlike a failure, this does not call onComplete; the user's own cancelling is told through
// onCancel by the key and button handlers.
void BxCloudAuthComponent::cancelAuthentication()
{
    resetFlow();
    showIdleDisplay();
    setVisible (false);
}

//==============================================================================
bool BxCloudAuthComponent::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    if (onCancel)
        onCancel();

    cancelAuthentication();
    return true;
}

void BxCloudAuthComponent::buttonClicked (juce::Button* button)
{
    if (button == cancelButton.get())
    {
        cancelAuthentication();

        if (onCancel)
            onCancel();
    }
    else if (button == copyUrlButton.get())
    {
        if (verificationUrl.isNotEmpty())
            copyToClipboard (verificationUrl);
    }
    else if (button == copyCodeButton.get())
    {
        if (userCode.isNotEmpty())
            copyToClipboard (userCode);
    }
}

void BxCloudAuthComponent::openVerificationUrl()
{
    // The address is checked again here because openUrl can be replaced by an opener that does no
    // check of its own.
    if (verificationUrl.isNotEmpty() && BxCloudHttp::isSafeServiceUrl (verificationUrl) && openUrl)
        openUrl (verificationUrl);
}

void BxCloudAuthComponent::copyToClipboard (const juce::String& text)
{
    if (copyText)
        copyText (text);

    juce::TextButton* button = nullptr;

    // The button is found by comparing the text, so only the current code or address gets the
    // "Copied!" feedback.
    if (text == userCode)
        button = copyCodeButton.get();
    else if (text == verificationUrl)
        button = copyUrlButton.get();

    const auto copied = juce::translate ("Copied!");

    // A second click during the feedback still copies, but must stop here: it would otherwise save
    // "Copied!" as the caption and put that back for good.
    if (button == nullptr || button->getButtonText() == copied)
        return;

    const auto caption = button->getButtonText();
    button->setButtonText (copied);

    juce::Component::SafePointer<BxCloudAuthComponent> safe (this);
    // The delayed call remembers which button it was, not a pointer to it, and looks it up again
    // once the panel is known to exist.
    const bool isCodeButton = button == copyCodeButton.get();

    juce::Timer::callAfterDelay (settings.copiedFeedbackMs, [safe, caption, isCodeButton]
    {
        if (safe == nullptr)
            return;

        if (auto* b = isCodeButton ? safe->copyCodeButton.get() : safe->copyUrlButton.get())
            b->setButtonText (caption);
    });
}

//==============================================================================
void BxCloudAuthComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void BxCloudAuthComponent::resized()
{
    // Everything is centred on the width while the heights are fixed. At the default 600 by 320,
    // wide is 568 and the title starts at x = 16; the Cancel button ends at y = 304.
    const int w = getWidth();
    const int cx = w / 2;
    const int wide = w - 32;

    titleLabel->setBounds (cx - wide / 2, 8, wide, 32);
    instructionsLabel->setBounds (cx - wide / 2, 40, wide, 56);
    verificationLink->setBounds (cx - wide / 2, 104, wide, 24);
    copyUrlButton->setBounds (cx - 64, 136, 128, 24);
    userCodeLabel->setBounds (cx - 268, 168, 536, 32);
    copyCodeButton->setBounds (cx - 64, 208, 128, 24);
    progressBar->setBounds (cx - 144, 240, 288, 24);
    cancelButton->setBounds (cx - 64, 280, 128, 24);
}

} // namespace bxjuce
