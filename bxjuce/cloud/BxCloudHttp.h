#pragma once

#include <juce_core/juce_core.h>

namespace bxjuce
{

/** One blocking HTTP exchange for the cloud providers, run on their worker threads. */
class BxCloudHttp
{
public:
    struct Request
    {
        juce::String url;
        juce::String method { "GET" };
        juce::StringPairArray headers;
        juce::MemoryBlock body;
        int timeoutMs = 30000;
        int maxRedirects = 5;
    };

    struct Response
    {
        bool connected = false;
        int status = 0;
        juce::MemoryBlock body;

        juce::String text() const { return body.toString(); }
        bool succeeded() const noexcept { return connected && isSuccess (status); }
    };

    /** Sends the request; a body is sent only for POST, PUT and PATCH (the method text as
        written). Replies larger than maxReplyBytes count as no reply. */
    static Response perform (const Request& request);

    static bool isSuccess (int status) noexcept { return status >= 200 && status <= 299; }

    /** The header pairs as "name: value" lines, each ended by CR LF. */
    static juce::String headerText (const juce::StringPairArray& headers);

    /** Escapes a form or query value: letters, digits and , $ _ - . * ! ' ( ) stay. */
    static juce::String escape (const juce::String& value);

    /** True for an address that may be handed to a browser or fetched as a file: https with plain
        URL characters only (http only towards this machine's loopback address). */
    static bool isSafeServiceUrl (const juce::String& address);

    static constexpr size_t maxReplyBytes = 256 * 1024 * 1024;
};

} // namespace bxjuce
