/*
 * Guards OAuth tokens with one lock and a generation number, and keeps them in a JSON file under a
 * second lock. A caller reads the tokens with their generation, does its slow work without a lock,
 * and hands the number back, so that a change, a clearing or a file write happens only if the
 * number still matches. Where both locks are needed, the file lock is taken first.
 */
#include "BxCloudTokenStore.h"

#include "BxAtomicFile.h"
#include "OrnTextFile.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace bxjuce
{

BxCloudTokenStore::Tokens BxCloudTokenStore::get() const
{
    const juce::ScopedLock sl (lock);
    return tokens;
}

BxCloudTokenStore::Tokens BxCloudTokenStore::get (juce::uint64& generationOut) const
{
    const juce::ScopedLock sl (lock);
    generationOut = generation;
    return tokens;
}

juce::uint64 BxCloudTokenStore::getGeneration() const
{
    const juce::ScopedLock sl (lock);
    return generation;
}

void BxCloudTokenStore::set (const Tokens& newTokens)
{
    const juce::ScopedLock sl (lock);
    tokens = newTokens;
    ++generation;
}

bool BxCloudTokenStore::updateIf (juce::uint64 expected, const std::function<void (Tokens&)>& change)
{
    const juce::ScopedLock sl (lock);

    if (expected != generation)
        return false;

    // The generation is not raised here, so the caller can pass the same number on to saveIf()
    // afterwards.
    change (tokens);
    return true;
}

void BxCloudTokenStore::clear (const std::function<void()>& alongside)
{
    const juce::ScopedLock sl (lock);
    tokens = {};
    ++generation;

    // The token lock is held during this call, so alongside must not take the file lock: saveIf()
    // takes the two in the opposite order, and the threads could block each other.
    if (alongside)
        alongside();
}

std::optional<juce::uint64> BxCloudTokenStore::clearIf (juce::uint64 expected, const std::function<void()>& alongside)
{
    const juce::ScopedLock sl (lock);

    if (expected != generation)
        return {};

    tokens = {};
    ++generation;

    if (alongside)
        alongside();

    // If generation 7 was cleared, 8 is returned, which the caller can give to deleteFileIf() so
    // that tokens set later keep their file.
    return generation;
}

juce::String BxCloudTokenStore::toJson (const Tokens& t)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("access_token", t.accessToken);
    object->setProperty ("refresh_token", t.refreshToken);
    object->setProperty ("token_expiry", t.expiryMs);
    return juce::JSON::toString (juce::var (object), juce::JSON::FormatOptions{}.withSpacing (juce::JSON::Spacing::singleLine));
}

bool BxCloudTokenStore::fromJson (const juce::String& text, Tokens& t)
{
    juce::var parsed;

    if (! OrnTextFile::parseJson (text, parsed) || ! parsed.isObject())
        return false;

    t.accessToken = parsed.getProperty ("access_token", {}).toString();
    t.refreshToken = parsed.getProperty ("refresh_token", {}).toString();
    t.expiryMs = (juce::int64) parsed.getProperty ("token_expiry", 0);
    // One of the two tokens is enough. A missing expiry reads as 0, which makes the access token
    // count as expired.
    return t.accessToken.isNotEmpty() || t.refreshToken.isNotEmpty();
}

void BxCloudTokenStore::saveIf (juce::uint64 expected, const juce::File& file)
{
    const juce::ScopedLock sl (fileLock);
    juce::uint64 current = 0;
    // The generation is compared with the file lock already held, so a deletion that follows a
    // sign-out waits for this write and then removes its file.
    const auto t = get (current);

    if (current == expected)
        writeFile (file, t);
}

bool BxCloudTokenStore::load (const juce::File& file, Tokens& loaded)
{
    if (! readFile (file, loaded))
        return false;

    set (loaded);
    return true;
}

void BxCloudTokenStore::deleteFile (const juce::File& file)
{
    const juce::ScopedLock sl (fileLock);
    file.deleteFile();
}

void BxCloudTokenStore::deleteFileIf (juce::uint64 expected, const juce::File& file)
{
    const juce::ScopedLock sl (fileLock);

    if (getGeneration() == expected)
        file.deleteFile();
}

juce::File BxCloudTokenStore::getDefaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("BELMORAX/RodudUve");
}

bool BxCloudTokenStore::readFile (const juce::File& file, Tokens& t)
{
    juce::String text;
    const auto status = OrnTextFile::read (file, text);

    if (status == OrnTextFile::Status::ok)
    {
        if (fromJson (text, t))
            return true;

        // A well-formed object without tokens, such as "{}", is not damaged and stays where it is.
        if (juce::var parsed; OrnTextFile::parseJson (text, parsed) && parsed.isObject())
            return false;
    }

    // Tokens that cannot be read mean signing in again; the file is kept aside, not overwritten.
    // Where even that fails (setAside logs it), the next sign-in replaces it: a sign-in holds
    // nothing the player made, and a new one is the only way on.
    if (status != OrnTextFile::Status::missing)
        juce::ignoreUnused (OrnTextFile::setAside (file, "cloud sign-in"));

    return false;
}

bool BxCloudTokenStore::writeFile (const juce::File& file, const Tokens& t)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

   #if ! JUCE_WINDOWS
    ::chmod (folder.getFullPathName().toRawUTF8(), S_IRWXU);
   #endif

    const auto text = toJson (t);
    return BxAtomicFile::replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), 0600);
}

} // namespace bxjuce
