#pragma once

// The update service of each build channel. A build may name its own (for a private service or
// a test bed); the settings file's "updateServiceAddress" overrides the channel's address at run
// time.
#ifndef ORK_UPDATE_CHANNEL
 #define ORK_UPDATE_CHANNEL "beta"
#endif
#ifndef ORK_UPDATE_ADDRESS_DEV
 #define ORK_UPDATE_ADDRESS_DEV "https://update.belmorax.com/dev/v1"
#endif
#ifndef ORK_UPDATE_ADDRESS_BETA
 #define ORK_UPDATE_ADDRESS_BETA "https://update.belmorax.com/beta/v1"
#endif
#ifndef ORK_UPDATE_ADDRESS_RELEASE
 #define ORK_UPDATE_ADDRESS_RELEASE "https://update.belmorax.com/v1"
#endif
