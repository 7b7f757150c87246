/*
 * Adapts a text receiver to a byte callback, passing either decoded text with an empty message or
 * empty text with the provider's message, and doing nothing for an empty receiver.
 */
#include "BxCloudStorageProvider.h"

namespace bxjuce
{

BxCloudStorageProvider::DataCallback
BxCloudStorageProvider::makeTextLoadCallback (std::function<void (bool, juce::String, juce::String)> onText)
{
    return [onText = std::move (onText)] (bool ok, juce::MemoryBlock data, juce::String message)
    {
        if (! onText)
            return;

        if (ok)
            onText (true, juce::String::createStringFromData (data.getData(), (int) data.getSize()), {});
        else
            onText (false, {}, message);
    };
}

} // namespace bxjuce
