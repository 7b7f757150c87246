#include "OrnPropertiesFileCheck.h"

namespace
{
    // The framework's names for the document and its entries.
    const char* const documentTag = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const valueAttribute = "val";

    /** The framework's reader gives up at once on text that does not open with a tag after
        white space; anything else it would parse. */
    bool reachesTheXmlReader (const juce::String& value)
    {
        return value.trimStart().startsWithChar ('<');
    }
}

OrnTextFile::Status OrnPropertiesFileCheck::check (const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;
    const auto status = OrnTextFile::readXml (file, xml);

    if (status != OrnTextFile::Status::ok)
        return status;

    // A document of another kind would be ignored and then overwritten by the next save.
    if (! xml->hasTagName (documentTag))
        return OrnTextFile::Status::damaged;

    for (const auto* entry : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto value = entry->getStringAttribute (valueAttribute);

        if (reachesTheXmlReader (value) && ! OrnTextFile::isSafeXml (value))
            return OrnTextFile::Status::damaged;
    }

    return OrnTextFile::Status::ok;
}

bool OrnPropertiesFileCheck::admit (const juce::File& file, const juce::String& what)
{
    const auto status = check (file);

    // The framework would read a file it cannot open as empty and save its defaults over it:
    // the player's settings stay as they are, for a later start that can read them.
    if (status == OrnTextFile::Status::unreadable)
    {
        juce::Logger::writeToLog ("ORK8810: " + what + " " + file.getFullPathName() + " cannot be opened; nothing is saved over it");
        return false;
    }

    if (status != OrnTextFile::Status::damaged)
        return true;

    // Set aside, it no longer stands in the framework's way.
    return OrnTextFile::setAside (file, what) != juce::File();
}
