/*
 * Turns a request into one blocking exchange over JUCE's WebInputStream and gathers the reply in
 * memory, with small helpers for header lines, form escaping and address checks. A failed exchange
 * is told by the returned Response, whose status stays 0 and whose connected flag stays false.
 */
#include "BxCloudHttp.h"

namespace bxjuce
{

juce::String BxCloudHttp::headerText (const juce::StringPairArray& headers)
{
    juce::String text;

    for (int i = 0; i < headers.size(); ++i)
        text << headers.getAllKeys()[i] << ": " << headers.getAllValues()[i] << "\r\n";

    return text;
}

juce::String BxCloudHttp::escape (const juce::String& value)
{
    return juce::URL::addEscapeChars (value, false);
}

BxCloudHttp::Response BxCloudHttp::perform (const Request& request)
{
    Response response;
    juce::URL url (request.url);

    const bool methodTakesBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";

    if (methodTakesBody && ! request.body.isEmpty())
        url = url.withPOSTData (request.body);

    // All options must be set before connect, as they have no effect afterwards. The custom
    // command replaces the GET or POST that JUCE would choose by itself.
    juce::WebInputStream stream (url, false);
    stream.withExtraHeaders (headerText (request.headers));
    stream.withCustomRequestCommand (request.method);
    stream.withConnectionTimeout (request.timeoutMs);
    stream.withNumRedirectsToFollow (request.maxRedirects);

    if (! stream.connect (nullptr) || stream.isError())
        return response;

    response.status = stream.getStatusCode();

    juce::MemoryOutputStream out (response.body, false);
    char buffer[16384];

    for (;;)
    {
        const auto n = stream.read (buffer, (int) sizeof (buffer));

        if (n <= 0)
            break;

        out.write (buffer, (size_t) n);

        if (out.getDataSize() > maxReplyBytes)
        {
            response.body.reset();
            response.status = 0;
            return response;
        }
    }

    // The stream grows its block in larger steps than it needs; flushing trims response.body to
    // the bytes written.
    out.flush();
    response.connected = response.status > 0;
    return response;
}

bool BxCloudHttp::isSafeServiceUrl (const juce::String& address)
{
    // Plain URL characters of RFC 3986 only; quotes, dollar signs, round brackets, backquotes, spaces
    // and control characters, which a launcher could misread, are refused.
    static const juce::String allowed ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                       "-._~:/?#[]@!&*+,;=%");

    if (address.isEmpty() || address.length() > 2048 || ! address.containsOnly (allowed))
        return false;

    if (address.startsWith ("https://"))
        return address.length() > 8;

    if (address.startsWith ("http://"))
    {
        const auto authority = address.fromFirstOccurrenceOf ("http://", false, false)
                                      .upToFirstOccurrenceOf ("/", false, false);
        const auto host = authority.upToLastOccurrenceOf (":", false, false);
        return ! authority.containsChar ('@') && (host == "127.0.0.1" || host == "localhost");
    }

    return false;
}

} // namespace bxjuce
