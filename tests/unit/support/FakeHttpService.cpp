/*
 * Serves HTTP on a loopback socket so that tests can answer and inspect real requests. One thread
 * accepts connections and gives each a worker thread, which reads one request, records it, asks
 * the current handler for a reply and sends that back. The handler, the recorded requests and the
 * held events are shared under one recursive mutex. Shutdown depends on its order: stop flag, held
 * replies, accept thread, workers, then the listening socket.
 */
#include "FakeHttpService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cloudtest
{

namespace
{
// Splits before unescaping, so an escaped separator stays inside its value: "a=1%262" gives a the
// value "1&2". An item without "=" becomes a name with an empty value, and a repeated name keeps
// its last value.
juce::StringPairArray decodePairs (const juce::String& text)
{
    juce::StringPairArray pairs;

    for (const auto& item : juce::StringArray::fromTokens (text, "&", {}))
        if (item.isNotEmpty())
            pairs.set (juce::URL::removeEscapeChars (item.upToFirstOccurrenceOf ("=", false, false)),
                       juce::URL::removeEscapeChars (item.fromFirstOccurrenceOf ("=", false, false)));

    return pairs;
}

// send may take only part of the data, so this goes on from where it stopped. MSG_NOSIGNAL turns a
// client that hung up into a false result instead of a SIGPIPE that would end the test process.
bool sendAll (int fd, const void* data, size_t size)
{
    auto* p = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto n = ::send (fd, p, size, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        p += n;
        size -= (size_t) n;
    }

    return true;
}

const char* reasonFor (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default:  return "Status";
    }
}
} // namespace

juce::StringPairArray FakeHttpService::Request::form() const
{
    // Form values escape spaces as %20 here, so "+" stays a plus sign.
    return decodePairs (bodyText());
}

FakeHttpService::Reply FakeHttpService::json (int status, const juce::String& body)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

FakeHttpService::FakeHttpService()
{
    // Nothing in the tests may go through a proxy or leave this machine.
    ::setenv ("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv ("NO_PROXY", "127.0.0.1,localhost", 1);

    listenFd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt (listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so parallel runs do not collide; getsockname reads
    // the choice back below.
    address.sin_port = 0;
    ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::listen (listenFd, 64);

    socklen_t length = sizeof (address);
    ::getsockname (listenFd, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);

    // Set before the accept thread starts, so a request that comes before setHandler has something
    // to call.
    handler = [] (const Request&) { return json (404, R"({"error":"not found"})"); };
    acceptThread = std::thread ([this] { acceptLoop(); });
}

FakeHttpService::~FakeHttpService()
{
    stopping = true;

    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        for (auto& h : holds)
            h->signal();
    }

    // Only the accept thread adds workers, so once it has ended the list can be walked without the
    // lock. Joining under the lock would deadlock with a worker waiting for it.
    acceptThread.join();

    for (auto& w : workers)
        w.join();

    ::close (listenFd);
}

juce::String FakeHttpService::baseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

void FakeHttpService::setHandler (Handler h)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    handler = std::move (h);
}

std::vector<FakeHttpService::Request> FakeHttpService::requests() const
{
    // The copy lets a test walk the requests while workers record more.
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return recorded;
}

int FakeHttpService::count() const
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return (int) recorded.size();
}

int FakeHttpService::count (const juce::String& method, const juce::String& pathStart) const
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    int n = 0;

    for (auto& r : recorded)
        if (r.method == method && r.path.startsWith (pathStart))
            ++n;

    return n;
}

void FakeHttpService::clearRequests()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    recorded.clear();
}

void FakeHttpService::acceptLoop()
{
    while (! stopping)
    {
        // The 20 ms limit lets the loop notice the stop flag; a plain blocking accept could keep
        // the destructor's join waiting.
        pollfd p { listenFd, POLLIN, 0 };

        if (::poll (&p, 1, 20) <= 0)
            continue;

        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (fd < 0)
            continue;

        std::lock_guard<std::recursive_mutex> lock (mutex);
        workers.emplace_back ([this, fd] { serve (fd); ::close (fd); });
    }
}

void FakeHttpService::serve (int fd)
{
    std::string data;
    char buffer[65536];
    size_t headerEnd = std::string::npos;

    // False after 30 seconds of silence, a closed connection or an error; serve then returns
    // without recording or replying.
    auto readMore = [&]
    {
        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, 30000) <= 0)
            return false;

        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return false;

        data.append (buffer, (size_t) n);
        return true;
    };

    // The blank line may be split between two reads, so the search covers everything received so
    // far.
    while ((headerEnd = data.find ("\r\n\r\n")) == std::string::npos)
        if (! readMore())
            return;

    Request request;
    const auto head = juce::String::fromUTF8 (data.data(), (int) headerEnd);
    auto lines = juce::StringArray::fromLines (head);
    auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
    request.method = requestLine[0];
    request.target = requestLine[1];
    request.path = request.target.upToFirstOccurrenceOf ("?", false, false);
    request.query = decodePairs (request.target.fromFirstOccurrenceOf ("?", false, false));

    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].containsChar (':'))
            request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                 lines[i].fromFirstOccurrenceOf (":", false, false).trim());

    // StringPairArray ignores case in names, so "content-length" is found too. Without the header
    // the value is 0 and no body is awaited.
    const auto contentLength = (size_t) request.headers["Content-Length"].getLargeIntValue();

    // Such a client holds its body back until it sees this answer, so it must go out before the
    // body is read.
    if (request.headers["Expect"].equalsIgnoreCase ("100-continue"))
        sendAll (fd, "HTTP/1.1 100 Continue\r\n\r\n", 25);

    while (data.size() - (headerEnd + 4) < contentLength)
        if (! readMore())
            return;

    request.body.append (data.data() + headerEnd + 4, contentLength);

    Reply reply;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        // Recorded before the handler runs, so a handler that calls count() sees its own request;
        // the recursive mutex permits that call.
        recorded.push_back (request);
        reply = handler (request);

        if (reply.holdUntil != nullptr)
            holds.push_back (reply.holdUntil);
    }

    // Waits outside the lock, so other requests are still served meanwhile.
    if (reply.holdUntil != nullptr)
        while (! stopping && ! reply.holdUntil->wait (20)) {}

    juce::MemoryBlock body = reply.binaryBody;

    // A binary body wins over a text one. The length sent later counts UTF-8 bytes, not
    // characters.
    if (body.isEmpty() && reply.body.isNotEmpty())
        body.append (reply.body.toRawUTF8(), reply.body.getNumBytesAsUTF8());

    juce::String header;
    header << "HTTP/1.1 " << reply.status << " " << reasonFor (reply.status) << "\r\n"
           << "Content-Length: " << (int) body.getSize() << "\r\n"
           << "Connection: close\r\n";

    if (reply.status != 204)
        header << "Content-Type: " << reply.contentType << "\r\n";

    for (int i = 0; i < reply.headers.size(); ++i)
        header << reply.headers.getAllKeys()[i] << ": " << reply.headers.getAllValues()[i] << "\r\n";

    header << "\r\n";
    sendAll (fd, header.toRawUTF8(), header.getNumBytesAsUTF8());
    sendAll (fd, body.getData(), body.getSize());
    ::shutdown (fd, SHUT_WR);
}

} // namespace cloudtest
