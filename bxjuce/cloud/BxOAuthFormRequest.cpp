/*
 * Runs one HTTP exchange on a worker thread and brings its outcome back through the message queue.
 * The request and callback are copied into the worker, so the call returns at once and the
 * caller's strings need not outlive it.
 */
#include "BxOAuthFormRequest.h"
#include "BxCloudHttp.h"

namespace bxjuce
{

void sendFormRequest (juce::Component* owner, const juce::String& address, const juce::String& body,
                      std::function<void (bool, juce::String, int)> callback)
{
    // A null owner leaves the guard null from the start, so the request is still sent but the
    // callback is not called.
    juce::Component::SafePointer<juce::Component> guard (owner);

    BxCloudHttp::Request request;
    request.url = address;
    request.method = body.isNotEmpty() ? "POST" : "GET";
    request.headers.set ("Content-Type", "application/x-www-form-urlencoded");
    request.headers.set ("Accept", "application/json");
    request.headers.set ("User-Agent", "BxJUCE CloudAuth/1.0");
    request.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    request.timeoutMs = 30000;
    request.maxRedirects = body.isNotEmpty() ? 0 : 5;

    // The owner is only looked at on the message thread, where it is created and deleted.
    auto deliver = [guard, callback] (bool ok, juce::String text, int status)
    {
        juce::MessageManager::callAsync ([guard, callback, ok, text, status]
        {
            if (guard != nullptr && callback)
                callback (ok, text, status);
        });
    };

    juce::Thread::launch ([request, deliver]
    {
        try
        {
            const auto response = BxCloudHttp::perform (request);

            // A 404 reply gives false, its body and 404; a failed connection gives false, an error
            // text and 0.
            if (response.connected)
                deliver (BxCloudHttp::isSuccess (response.status), response.text(), response.status);
            else
                deliver (false, "Failed to connect to server", 0);
        }
        catch (const std::exception& e)
        {
            deliver (false, "HTTP request exception: " + juce::String (e.what()), 0);
        }
        catch (...)
        {
            deliver (false, "Unknown HTTP request error", 0);
        }
    });
}

} // namespace bxjuce
