#pragma once

#include "BxCloudStorageProvider.h"
#include <juce_events/juce_events.h>

namespace bxjuce
{

/** The manager's condensed view of the chosen storage. */
struct BxCloudStorageStatus
{
    int providerType = BxCloudProviderType::Local;
    int authState = BxCloudAuthStatus::NotAuthenticated;
    int syncStatus = BxCloudStorageProvider::Idle;
    juce::String statusText;
    bool isAuthenticated = false;
    bool isAvailable = false;
    bool isReady = true;
    bool deviceFlowPending = false;
    int previousProviderType = BxCloudProviderType::Local;
    /** The last authentication failed because the service could not be reached. */
    bool isOffline = false;
};

/**
    Picks the provider that the preset save location names and condenses its authentication and
    synchronisation state into one status record. All of its operations run on the message
    thread; synchronisation reports that providers make on worker threads are moved there first.
*/
class BxCloudStorageManager
{
public:
    BxCloudStorageManager();
    ~BxCloudStorageManager();

    /** Called with the status record after every recomputation; assigned by the owner. */
    std::function<void (const BxCloudStorageStatus&)> statusListener;

    void selectProvider (int type);
    void authenticateCurrent();
    void updateStatus();
    void setSyncStatus (BxCloudStorageProvider::SyncStatus newStatus);

    std::shared_ptr<BxCloudStorageProvider> getCurrentProvider() const;

    /** Places a provider in the handle for its type (types 2 and 3 have their own handles, every
        other type uses the local one) and routes its synchronisation reports to this manager. */
    void setProvider (int type, std::shared_ptr<BxCloudStorageProvider> provider);

    /** Ends a device sign-in that the provider asked for; on success the provider's own state is
        shown again. */
    void deviceSignInFinished (bool success);

    /** The function object that a provider's syncStatusCallback is set to. */
    std::function<void (BxCloudStorageProvider::SyncStatus, const juce::String&)> makeSyncListener();

    const BxCloudStorageStatus& getStatus() const noexcept { return status; }

    /** Text that marks an authentication failure caused by an unreachable service. */
    static constexpr const char* networkFailureMarker = "Network error";

private:
    std::shared_ptr<BxCloudStorageProvider>& handleFor (int type);
    void handleAuthenticationResult (bool success, const juce::String& message);

    BxCloudStorageStatus status;
    std::shared_ptr<BxCloudStorageProvider> localProvider;
    std::shared_ptr<BxCloudStorageProvider> googleDriveProvider;
    std::shared_ptr<BxCloudStorageProvider> oneDriveProvider;
    int authenticationRound = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BxCloudStorageManager)
    JUCE_DECLARE_NON_COPYABLE (BxCloudStorageManager)
};

} // namespace bxjuce

// The processor refers to the manager without the library's namespace.
using BxCloudStorageManager = bxjuce::BxCloudStorageManager;
using BxCloudStorageStatus = bxjuce::BxCloudStorageStatus;
