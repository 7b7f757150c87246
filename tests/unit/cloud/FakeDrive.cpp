/*
 * Answers Drive-style HTTP requests from a map of items, so that the provider can run without the
 * network. The constructor installs handle() in the service; a request goes first to the test's
 * override, then to the token endpoint, then past the bearer check to listing, creation, update,
 * download or deletion. Items refer to their parent by id, with "root" at the top, and ids come
 * from one counter. Test helpers reach the items and the override through service.locked(), since
 * requests use the same state.
 */
#include "FakeDrive.h"

namespace cloudtest
{

namespace
{
const juce::String folderType ("application/vnd.google-apps.folder");

// Builds the metadata object for one item. The size is sent as a string and only for files, so 7
// bytes of content give "size":"7" and a folder has no size field. The returned var takes over the
// reference-counted object.
juce::var itemJson (const FakeDrive::Item& item)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("id", item.id);
    o->setProperty ("name", item.name);
    o->setProperty ("mimeType", item.mimeType);
    o->setProperty ("modifiedTime", item.modified.toISO8601 (true));

    if (item.mimeType != folderType)
        o->setProperty ("size", juce::String ((juce::int64) item.content.getSize()));

    return o;
}
} // namespace

FakeDrive::FakeDrive (FakeHttpService& s) : service (s)
{
    service.setHandler ([this] (const FakeHttpService::Request& r) { return handle (r); });
}

// The installed handler captures this, so it is replaced by one that captures nothing and answers
// 503.
FakeDrive::~FakeDrive()
{
    service.setHandler ([] (const FakeHttpService::Request&) { return FakeHttpService::json (503, {}); });
}

void FakeDrive::setOverride (std::function<std::optional<FakeHttpService::Reply> (const FakeHttpService::Request&)> fn)
{
    service.locked ([&] { override = std::move (fn); });
}

// The counter only goes up, so the id of a deleted item is not given out again and a stale id
// leads to 404.
juce::String FakeDrive::newId() { return "id" + juce::String (nextId++); }

juce::String FakeDrive::addFolder (const juce::String& name, const juce::String& parent)
{
    return service.locked ([&]
    {
        auto id = newId();
        // Neither the name nor the parent is checked, and two items may share a name in one
        // folder. Duplicates made by the provider therefore stay visible to countNamed().
        items[id] = { id, name, parent, folderType, {}, juce::Time::getCurrentTime() };
        return id;
    });
}

juce::String FakeDrive::addFile (const juce::String& name, const juce::String& parent, const juce::String& content, juce::Time modified)
{
    return service.locked ([&]
    {
        auto id = newId();
        items[id] = { id, name, parent, "application/octet-stream",
                      juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()), modified };
        return id;
    });
}

// Walks the path from "root": for "Presets/Road.dat" it finds the item named Presets, takes its id
// as the next parent and looks for Road.dat there. A part that is not found, or an empty path,
// gives nullptr. The pointer goes into the map and outlives the lock; adding items leaves it
// valid, erasing that item does not.
const FakeDrive::Item* FakeDrive::find (const juce::String& path) const
{
    return service.locked ([&]() -> const Item*
    {
        juce::String parent ("root");
        const Item* found = nullptr;

        for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        {
            found = nullptr;

            for (auto& [id, item] : items)
                if (item.parent == parent && item.name == part)
                    found = &item;

            if (found == nullptr)
                return nullptr;

            parent = found->id;
        }

        return found;
    });
}

// Counts over all folders, which lets a test show that no second item of a name was created
// anywhere.
int FakeDrive::countNamed (const juce::String& name) const
{
    return service.locked ([&]
    {
        int n = 0;
        for (auto& [id, item] : items)
            if (item.name == name)
                ++n;
        return n;
    });
}

// Collects the quoted strings of a Drive query in order, with escapes resolved: 'root' in parents
// and name = 'Bob\'s Bank' gives root and Bob's Bank. A literal without its closing quote is left
// out.
juce::StringArray FakeDrive::literalsOf (const juce::String& query)
{
    juce::StringArray result;
    juce::String current;
    bool inside = false;

    for (int i = 0; i < query.length(); ++i)
    {
        const auto c = query[i];

        if (! inside)
        {
            if (c == '\'')
            {
                inside = true;
                current.clear();
            }
        }
        else if (c == '\\' && i + 1 < query.length())
        {
            current << query[++i];
        }
        else if (c == '\'')
        {
            inside = false;
            result.add (current);
        }
        else
        {
            current << c;
        }
    }

    return result;
}

FakeHttpService::Reply FakeDrive::handle (const FakeHttpService::Request& r)
{
    // The override comes before the token check, so it can answer requests whose token the model
    // would reject.
    if (override)
        if (auto reply = override (r))
            return *reply;

    if (r.path == "/oauth/token")
    {
        auto form = r.form();

        if (form["grant_type"] == "refresh_token" && form["refresh_token"].isNotEmpty())
        {
            // A refresh changes the accepted token at once, and requests with the former one get
            // 401. The counter starts at 1 and is raised first, so the first refresh gives "at-2".
            currentToken = "at-" + juce::String (++tokenCounter);
            return FakeHttpService::json (200, "{\"access_token\":\"" + currentToken + "\",\"expires_in\":"
                                                   + juce::String (expiresIn) + ",\"token_type\":\"Bearer\"}");
        }

        return FakeHttpService::json (400, R"({"error":"invalid_grant","error_description":"Bad Request"})");
    }

    if (r.headers["Authorization"] != "Bearer " + currentToken)
        return FakeHttpService::json (401, R"({"error":{"code":401,"message":"Invalid Credentials"}})");

    const auto idFromPath = [&] (const juce::String& prefix) { return r.path.fromFirstOccurrenceOf (prefix, false, false); };

    if (r.method == "GET" && r.path == "/drive/v3/files")
    {
        const auto q = r.query["q"];
        const auto lit = literalsOf (q);
        juce::Array<juce::var> files;

        for (auto& [id, item] : items)
        {
            // The parent id is the first literal, so the query must begin with the '...' in
            // parents clause.
            if (item.parent != lit[0])
                continue;

            if (q.contains (" and name = "))
            {
                // A lookup by name asks for either a folder or a file. The file form writes
                // "mimeType != '", which does not contain this text, so wantFolder is false for
                // it. A query without a name lists the whole folder.
                const bool wantFolder = q.contains ("mimeType = '");
                if (item.name != lit[1] || (item.mimeType == folderType) != wantFolder)
                    continue;
            }

            files.add (itemJson (item));
        }

        // The page token is the index of the next item, and a missing token reads as 0. With 5
        // files and a page size of 2 the pages start at 0, 2 and 4.
        const int start = r.query["pageToken"].getIntValue();
        juce::Array<juce::var> page;

        for (int i = start; i < juce::jmin (files.size(), start + pageSize); ++i)
            page.add (files[i]);

        auto* o = new juce::DynamicObject();
        o->setProperty ("files", page);

        // The token is left out on the last page, which is how the client learns that the listing
        // is complete.
        if (start + pageSize < files.size())
            o->setProperty ("nextPageToken", juce::String (start + pageSize));

        return FakeHttpService::json (200, juce::JSON::toString (juce::var (o)));
    }

    if (r.method == "POST" && r.path == "/drive/v3/files")
    {
        const auto meta = juce::JSON::parse (r.bodyText());
        auto id = newId();
        items[id] = { id, meta["name"].toString(), meta["parents"][0].toString(), meta["mimeType"].toString(), {}, juce::Time::getCurrentTime() };
        return FakeHttpService::json (200, juce::JSON::toString (itemJson (items[id])));
    }

    if (r.method == "POST" && r.path == "/upload/drive/v3/files" && r.query["uploadType"] == "multipart")
    {
        // The boundary comes from the header and is needed twice: to end the metadata part and to
        // find where the content stops.
        const auto boundary = r.headers["Content-Type"].fromFirstOccurrenceOf ("boundary=", false, false);
        const auto body = r.bodyText();
        const auto metaText = body.fromFirstOccurrenceOf ("charset=UTF-8\r\n\r\n", false, false)
                                  .upToFirstOccurrenceOf ("\r\n--" + boundary, false, false);
        const auto meta = juce::JSON::parse (metaText);

        // The content is the bytes between the second part's header and the closing boundary.
        const juce::String marker ("Content-Type: application/octet-stream\r\n\r\n");
        const auto raw = r.body.toString();
        const auto contentStart = raw.indexOf (marker) + marker.length();
        // The search runs from the end, so content that contains the same characters is not cut
        // short.
        const auto contentEnd = raw.lastIndexOf ("\r\n--" + boundary + "--");
        auto id = newId();
        items[id] = { id, meta["name"].toString(), meta["parents"][0].toString(), "application/octet-stream",
                      juce::MemoryBlock (raw.substring (contentStart, contentEnd).toRawUTF8(),
                                         raw.substring (contentStart, contentEnd).getNumBytesAsUTF8()),
                      juce::Time::getCurrentTime() };
        return FakeHttpService::json (200, juce::JSON::toString (itemJson (items[id])));
    }

    if (r.method == "PATCH" && r.path.startsWith ("/upload/drive/v3/files/"))
    {
        auto it = items.find (idFromPath ("/upload/drive/v3/files/"));

        if (it == items.end())
            return FakeHttpService::json (404, R"({"error":{"code":404,"message":"File not found"}})");

        // Only content and time change; id, name and parent stay, so an update never adds an item.
        // The new time matters to loads, which compare it with the cached copy.
        it->second.content = r.body;
        it->second.modified = juce::Time::getCurrentTime();
        return FakeHttpService::json (200, juce::JSON::toString (itemJson (it->second)));
    }

    // Upload paths start with "/upload" and do not get here; the plain collection path lacks the
    // trailing slash.
    if (r.path.startsWith ("/drive/v3/files/"))
    {
        auto it = items.find (idFromPath ("/drive/v3/files/"));

        if (it == items.end())
            return FakeHttpService::json (404, R"({"error":{"code":404,"message":"File not found"}})");

        if (r.method == "GET" && r.query["alt"] == "media")
        {
            FakeHttpService::Reply reply;
            reply.binaryBody = it->second.content;
            reply.contentType = "application/octet-stream";
            return reply;
        }

        if (r.method == "DELETE")
        {
            // Only this item goes. Items inside a deleted folder stay in the map, though no path
            // leads to them any more.
            items.erase (it);
            FakeHttpService::Reply reply;
            reply.status = 204;
            return reply;
        }
    }

    // A request that the model does not know is refused, so an unexpected call shows up as a
    // failure in the test.
    return FakeHttpService::json (400, R"({"error":{"code":400,"message":"unexpected request"}})");
}

} // namespace cloudtest
