/*
 * Keeps one status record in step with the chosen storage. Choosing a storage either shows the
 * state its provider already has or starts a sign-in, whose answer is posted to the message thread
 * and dropped if another round has begun by then. Both ways end in updateStatus(), which settles
 * the authentication state against the provider, rebuilds the text and the flags and then calls
 * the listener. Synchronisation reports reach the same method through setSyncStatus().
 */
#include "BxCloudStorageManager.h"

namespace bxjuce
{

BxCloudStorageManager::BxCloudStorageManager() = default;

BxCloudStorageManager::~BxCloudStorageManager()
{
    // Providers may outlive the manager while their workers finish; the listener they carry
    // holds only a weak reference, so their late reports are dropped.
    statusListener = nullptr;
}

std::shared_ptr<BxCloudStorageProvider>& BxCloudStorageManager::handleFor (int type)
{
    if (type == BxCloudProviderType::GoogleDrive) return googleDriveProvider;
    if (type == BxCloudProviderType::OneDrive)    return oneDriveProvider;
    return localProvider;
}

std::shared_ptr<BxCloudStorageProvider> BxCloudStorageManager::getCurrentProvider() const
{
    // The cast only lets this const method share handleFor(); the handle is copied, not changed.
    // The result is null while no provider has been placed for the type.
    return const_cast<BxCloudStorageManager*> (this)->handleFor (status.providerType);
}

void BxCloudStorageManager::setProvider (int type, std::shared_ptr<BxCloudStorageProvider> provider)
{
    auto& handle = handleFor (type);

    handle = std::move (provider);

    // A null provider empties the handle, so there is nothing to attach a listener to.
    if (handle != nullptr)
        handle->syncStatusCallback = makeSyncListener();
}

void BxCloudStorageManager::selectProvider (int type)
{
    // Choosing the current storage again does nothing, except after an error, when it serves as a
    // retry.
    if (type == status.providerType && status.authState != BxCloudAuthStatus::AuthError)
        return;

    status.previousProviderType = status.providerType;
    status.providerType = type;

    // A sign-in or an offline report belongs to the storage that was chosen before.
    status.deviceFlowPending = false;
    status.isOffline = false;
    // Raising the round makes the answer to a running sign-in stale even when the new storage
    // needs no sign-in itself: an answer that carries round 4 is dropped once the counter stands
    // at 5.
    ++authenticationRound;

    auto provider = getCurrentProvider();

    if (provider == nullptr)
    {
        status.authState = BxCloudAuthStatus::AuthError;
        updateStatus();
    }
    else if (provider->getAuthStatus() == BxCloudAuthStatus::Authenticated)
    {
        status.authState = BxCloudAuthStatus::Authenticated;
        updateStatus();
    }
    else
    {
        authenticateCurrent();
    }
}

void BxCloudStorageManager::authenticateCurrent()
{
    auto provider = getCurrentProvider();
    status.deviceFlowPending = false;
    status.isOffline = false;

    if (provider == nullptr)
    {
        status.authState = BxCloudAuthStatus::AuthError;
        updateStatus();
        return;
    }

    // Types 0 and 1 have no sign-in to wait for, so their state is read at once and anything but
    // Authenticated becomes an error.
    if (provider->getProviderType() < BxCloudProviderType::GoogleDrive)
    {
        status.authState = provider->getAuthStatus() == BxCloudAuthStatus::Authenticated
                               ? BxCloudAuthStatus::Authenticated
                               : BxCloudAuthStatus::AuthError;
        updateStatus();
        return;
    }

    // The waiting state is shown before the request starts; updateStatus() leaves Authenticating
    // as it is instead of asking the provider.
    status.authState = BxCloudAuthStatus::Authenticating;
    updateStatus();

    const auto round = ++authenticationRound;
    juce::WeakReference<BxCloudStorageManager> weakThis (this);

    provider->authenticate ([weakThis, round] (bool success, juce::String message)
    {
        juce::MessageManager::callAsync ([weakThis, round, success, message]
        {
            // An answer for a storage that is no longer the chosen one changes nothing.
            if (auto* self = weakThis.get())
                if (round == self->authenticationRound)
                    self->handleAuthenticationResult (success, message);
        });
    });
}

void BxCloudStorageManager::handleAuthenticationResult (bool success, const juce::String& message)
{
    if (success)
    {
        status.authState = BxCloudAuthStatus::Authenticated;
    }
    else if (message.contains ("device flow"))
    {
        // authState stays Authenticating here, so isReady remains false until
        // deviceSignInFinished() clears the flag or another storage is chosen.
        status.deviceFlowPending = true;
    }
    else
    {
        status.isOffline = message.contains (networkFailureMarker);
        status.authState = BxCloudAuthStatus::AuthError;
    }

    updateStatus();
}

void BxCloudStorageManager::deviceSignInFinished (bool success)
{
    // A late or repeated report is ignored: choosing a storage or starting a new sign-in has
    // already cleared the flag.
    if (! status.deviceFlowPending)
        return;

    status.deviceFlowPending = false;
    status.authState = success ? BxCloudAuthStatus::Authenticated : BxCloudAuthStatus::NotAuthenticated;
    updateStatus();
}

void BxCloudStorageManager::updateStatus()
{
    auto provider = getCurrentProvider();

    if (provider == nullptr)
    {
        status.authState = BxCloudAuthStatus::AuthError;
        status.statusText = "Error: Provider not found";
        status.isAuthenticated = false;
        status.isAvailable = false;
    }
    else
    {
        // Outside a sign-in the provider's own state replaces the one that the caller set, and
        // whatever is neither Authenticated nor AuthError counts as NotAuthenticated.
        if (status.authState != BxCloudAuthStatus::Authenticating && ! status.deviceFlowPending)
        {
            const auto own = provider->getAuthStatus();
            status.authState = (own == BxCloudAuthStatus::Authenticated || own == BxCloudAuthStatus::AuthError)
                                   ? own
                                   : BxCloudAuthStatus::NotAuthenticated;
        }

        juce::String text;

        if (status.providerType == BxCloudProviderType::GoogleDrive
            || status.providerType == BxCloudProviderType::OneDrive)
        {
            // A cloud storage is available only while signed in, whereas local storage below is
            // available without any sign-in.
            status.isAuthenticated = status.isAvailable = (status.authState == BxCloudAuthStatus::Authenticated);
            text = provider->getProviderName();

            switch (status.authState)
            {
                case BxCloudAuthStatus::NotAuthenticated: text << " (Not Authenticated)"; break;
                case BxCloudAuthStatus::Authenticating:   text << " (Authenticating...)"; break;
                case BxCloudAuthStatus::Authenticated:    text << " (Authenticated)"; break;
                case BxCloudAuthStatus::AuthError:
                    text << (status.isOffline ? " (Offline)" : " (Authentication Error)");
                    break;
                default: break;
            }
        }
        else if (status.providerType == BxCloudProviderType::Local)
        {
            text = "Local Storage";
            status.isAuthenticated = false;
            status.isAvailable = true;
        }

        // The synchronisation text is added behind the authentication text, as in "Google Drive
        // (Authenticated) - Synced"; Idle adds nothing.
        if (provider->hasLocalCache())
        {
            switch (status.syncStatus)
            {
                case BxCloudStorageProvider::Syncing:   text << " - Syncing..."; break;
                case BxCloudStorageProvider::Synced:    text << " - Synced"; break;
                case BxCloudStorageProvider::SyncError: text << " - Sync Error"; break;
                default: break;
            }
        }

        status.statusText = text;
    }

    // Ready means that no sign-in is being waited for, so a storage in an error state is ready
    // too.
    status.isReady = ! (status.authState == BxCloudAuthStatus::Authenticating || status.deviceFlowPending);

    if (statusListener)
        statusListener (status);
}

void BxCloudStorageManager::setSyncStatus (BxCloudStorageProvider::SyncStatus newStatus)
{
    status.syncStatus = newStatus;
    updateStatus();
}

std::function<void (BxCloudStorageProvider::SyncStatus, const juce::String&)> BxCloudStorageManager::makeSyncListener()
{
    juce::WeakReference<BxCloudStorageManager> weakThis (this);

    // Reports arrive from upload workers too; the record is only touched on the message thread,
    // and every report is posted so that reports keep their order whatever thread made them.
    return [weakThis] (BxCloudStorageProvider::SyncStatus s, const juce::String&)
    {
        juce::MessageManager::callAsync ([weakThis, s]
        {
            if (auto* self = weakThis.get())
                self->setSyncStatus (s);
        });
    };
}

} // namespace bxjuce
