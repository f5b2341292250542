/*
 * Finds, reads and writes the per-user library file. file() builds the path from an optional
 * override folder, and it shares a lock with setApplicationDataFolder so a lookup never races a
 * redirect. read parses the file under a size cap and ignores any file whose root is not
 * NimbLibrary. write stores the scale and one Item element per favourite key, then passes the
 * bytes to NimbSafeFile.
 */
#include "NimbLibraryPreferences.h"
#include "NimbClamped.h"
#include "NimbSafeFile.h"
#include "NimbValueList.h"
#include "NimbXmlReader.h"

namespace
{
// Function statics: a test may redirect the folder during static start-up.
juce::CriticalSection& folderLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::File& folderOverride()
{
    static juce::File folder;
    return folder;
}
} // namespace

juce::File NimbLibraryPreferences::file()
{
    const juce::ScopedLock sl (folderLock());
    // An empty File compares equal to juce::File(), so after setApplicationDataFolder with an
    // empty File the lookup falls back to the user's application-data folder.
    const auto base = folderOverride() != juce::File()
                          ? folderOverride()
                          : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getChildFile ("Veltra Audio/Nimb/Library.xml");
}

void NimbLibraryPreferences::setApplicationDataFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (folderLock());
    folderOverride() = folder;
}

void NimbLibraryPreferences::read (const juce::File& source, float& scale, juce::StringArray& favourites, int limit)
{
    NimbXmlReader::Limits limits;
    limits.maximumBytes = largestFile;
    const auto root = NimbXmlReader::parseFile (source, limits);
    if (root == nullptr || ! root->hasTagName ("NimbLibrary"))
        return;

    // A missing scale attribute reads as 1.0. The result is kept within 0.85 to 1.5, and the
    // caller's current scale is the fallback value.
    scale = nimbClampedOr (root->getDoubleAttribute ("scale", 1.0), scale, 0.85f, 1.5f);

    // The limit caps how many distinct keys are gathered from the Item elements' key attributes.
    nimbAddDistinct (*root, "key", limit, favourites);
}

juce::Result NimbLibraryPreferences::write (const juce::File& target, float scale, const juce::StringArray& favourites)
{
    // createDirectory also reports success when the folder already exists, so this fails only when
    // the folder cannot be made.
    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("Could not create the Nimb preferences folder.");

    juce::XmlElement root ("NimbLibrary");
    root.setAttribute ("scale", (double) scale);
    for (const auto& key : favourites)
        root.createNewChildElement ("Item")->setAttribute ("key", key);

    juce::MemoryOutputStream text;
    root.writeTo (text, {});
    if (! NimbSafeFile::write (target, text.getData(), text.getDataSize()))
        return juce::Result::fail ("Could not save library preferences.");
    return juce::Result::ok();
}
