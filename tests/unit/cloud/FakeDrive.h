#pragma once

#include "FakeHttpService.h"
#include <map>
#include <optional>

namespace cloudtest
{

/**
    An in-memory Drive behind the fake service: the files collection (listing in pages, name
    lookups, folder creation), multipart creation, media update, download and delete, and the OAuth
    token endpoint below "oauth/". Requests without the current bearer token get 401.
*/
class FakeDrive
{
public:
    struct Item
    {
        juce::String id, name, parent, mimeType;
        juce::MemoryBlock content;
        juce::Time modified;
    };

    explicit FakeDrive (FakeHttpService& s);
    /** Detaches from the service, which may still answer late requests after this is gone. */
    ~FakeDrive();

    /** Answers requests before the model does; the function returns nothing to let the model answer. */
    void setOverride (std::function<std::optional<FakeHttpService::Reply> (const FakeHttpService::Request&)> fn);

    juce::String currentToken { "at-1" };
    int pageSize = 100;
    int tokenCounter = 1;
    int expiresIn = 3599;

    juce::String addFolder (const juce::String& name, const juce::String& parent = "root");
    juce::String addFile (const juce::String& name, const juce::String& parent, const juce::String& content,
                          juce::Time modified = juce::Time::getCurrentTime());

    /** The item at a "/"-separated path, if there is exactly one. */
    const Item* find (const juce::String& path) const;
    int countNamed (const juce::String& name) const;
    std::map<juce::String, Item> items;

    static juce::StringArray literalsOf (const juce::String& query);

private:
    std::function<std::optional<FakeHttpService::Reply> (const FakeHttpService::Request&)> override;

    FakeHttpService::Reply handle (const FakeHttpService::Request& r);
    juce::String newId();

    FakeHttpService& service;
    int nextId = 1;
};

} // namespace cloudtest
