#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace bxjuce
{

/**
    A cloud provider's OAuth tokens behind one lock, with the token file that keeps them.

    Every reader takes a copy. Each change that makes earlier work stale (sign-out, a hand-over of
    new tokens) starts a new generation, and a refresh that began in an older generation is not
    allowed to write its result.
*/
class BxCloudTokenStore
{
public:
    struct Tokens
    {
        juce::String accessToken;
        juce::String refreshToken;
        juce::int64 expiryMs = 0;

        bool isAccessTokenValid() const
        {
            return accessToken.isNotEmpty() && juce::Time::currentTimeMillis() < expiryMs;
        }
    };

    Tokens get() const;
    /** The tokens together with the generation they belong to. */
    Tokens get (juce::uint64& generationOut) const;
    juce::uint64 getGeneration() const;

    /** Replaces the tokens and starts a new generation. */
    void set (const Tokens& newTokens);

    /** Changes the tokens only if no newer generation has begun; returns whether it did. The
        change runs under the lock, so whatever it records beside the tokens (an authentication
        state, say) cannot outlast a sign-out that comes after it. */
    bool updateIf (juce::uint64 generation, const std::function<void (Tokens&)>& change);

    /** Forgets the tokens and starts a new generation; alongside runs under the same lock. */
    void clear (const std::function<void()>& alongside = {});

    /** Forgets the tokens only if no newer generation has begun; returns the generation that
        the clearing started, or nothing when it did not clear. */
    std::optional<juce::uint64> clearIf (juce::uint64 generation, const std::function<void()>& alongside = {});

    /** The token file form: one line of JSON with "access_token", "refresh_token", "token_expiry". */
    static juce::String toJson (const Tokens& tokens);
    static bool fromJson (const juce::String& text, Tokens& tokens);

    /** Writes the tokens so that only the current user can read them: the folder is made 0700,
        and the temporary file is created 0600 before anything is written into it. */
    static bool writeFile (const juce::File& file, const Tokens& tokens);
    static bool readFile (const juce::File& file, Tokens& tokens);

    /** Writes the tokens to the file unless a generation newer than the given one has begun. */
    void saveIf (juce::uint64 generation, const juce::File& file);
    /** Takes the tokens that the file holds; returns whether it held any. */
    bool load (const juce::File& file, Tokens& loaded);
    /** Deletes the file; a write of it under way finishes first. */
    void deleteFile (const juce::File& file);
    /** Deletes the file unless a generation newer than the given one has begun. */
    void deleteFileIf (juce::uint64 generation, const juce::File& file);

    /** "BELMORAX/RodudUve" in the user's application-data folder. */
    static juce::File getDefaultFolder();

private:
    mutable juce::CriticalSection lock;
    juce::CriticalSection fileLock;
    Tokens tokens;
    juce::uint64 generation = 0;
};

} // namespace bxjuce
