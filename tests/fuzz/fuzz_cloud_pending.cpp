// The pending-uploads file of a cloud provider's cache folder is read back at start-up from
// whatever the disk holds. Any bytes must give a set of safe paths or none, and a set that is
// read must be written and read again unchanged.
#include "FuzzEntryPoint.h"
#include "bxjuce/cloud/BxCloudPath.h"
#include "bxjuce/cloud/BxPendingUploads.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using bxjuce::BxPendingUploads;

    const auto paths = BxPendingUploads::parse (data, size);

    if (paths.size() > BxPendingUploads::maxPaths)
        std::abort();

    for (const auto& path : paths)
    {
        juce::StringArray parts;

        if (! bxjuce::BxCloudPath::split (path, parts) || parts.isEmpty() || parts.joinIntoString ("/") != path)
            std::abort();
    }

    const auto written = BxPendingUploads::format (paths);

    if (BxPendingUploads::parse (written.getData(), written.getSize()) != paths)
        std::abort();

    return 0;
}
