#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cloudtest
{

/**
    A small HTTP/1.1 service on 127.0.0.1 that stands in for the OAuth, Drive and Graph services.
    Each connection carries one request; the handler decides the reply. Every request is recorded.
*/
class FakeHttpService
{
public:
    struct Request
    {
        juce::String method;
        juce::String target;   // path and query as sent
        juce::String path;     // without the query, starting with "/"
        juce::StringPairArray query; // decoded
        juce::StringPairArray headers;
        juce::MemoryBlock body;

        juce::String bodyText() const { return body.toString(); }
        juce::StringPairArray form() const; // decoded application/x-www-form-urlencoded body
    };

    struct Reply
    {
        int status = 200;
        juce::String body;
        juce::MemoryBlock binaryBody;
        juce::String contentType { "application/json" };
        juce::StringPairArray headers;
        /** When set, the reply is sent only once this event is signalled (or the service stops). */
        std::shared_ptr<juce::WaitableEvent> holdUntil;
    };

    using Handler = std::function<Reply (const Request&)>;

    FakeHttpService();
    ~FakeHttpService();

    /** "http://127.0.0.1:<port>/" */
    juce::String baseUrl() const;

    void setHandler (Handler h);
    std::vector<Request> requests() const;
    int count() const;
    int count (const juce::String& method, const juce::String& pathStart) const;
    void clearRequests();

    static Reply json (int status, const juce::String& body);

    /** Runs fn under the lock that every handler call holds: state that a handler shares with
        the test is changed and read through it. */
    template <typename Fn>
    auto locked (Fn&& fn) const
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        return fn();
    }

private:
    void acceptLoop();
    void serve (int fd);

    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    mutable std::recursive_mutex mutex;
    Handler handler;
    std::vector<Request> recorded;
    std::vector<std::thread> workers;
    std::vector<std::shared_ptr<juce::WaitableEvent>> holds;
    std::thread acceptThread;
};

} // namespace cloudtest
