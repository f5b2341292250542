#pragma once

#include "../engine/NimbClip.h"
#include "NimbFactoryPresets.h"
#include "NimbSoundAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The ".nimbpreset" file: an XML document with root "VeltraNimbPreset"
    holding every parameter's value and, optionally, the held audio. Reading
    validates everything before anything is applied; writing replaces the
    target only after a complete write. */
namespace NimbPresetFile
{
/** Files larger than this are refused before parsing (20 MiB). */
constexpr juce::int64 maximumBytes = 20971520;
/** Written by this version; files of versions 1..8 are read. */
constexpr int currentVersion = 8;

/** A validated preset: one value per ranged parameter in parameter order,
    and the held audio when the file carries one. */
struct Contents
{
    NimbValueList values;
    NimbClipPtr frozen;
};

/** Reads and validates a file against the instance's parameters. On
    failure returns the exact message to show and leaves `contents` alone. */
juce::Result read (const juce::File& file, const NimbSoundAccess& sound, Contents& contents);

/** The same validation on a document's text (the size limit is the caller's). */
juce::Result readText (const juce::String& text, const NimbSoundAccess& sound, Contents& contents);

/** The version 8 document for these values and held audio. */
std::unique_ptr<juce::XmlElement> createDocument (const NimbValueList& values, const NimbClip* frozen);

/** Writes the document through a temporary file. */
juce::Result write (const juce::File& file, const NimbValueList& values, const NimbClip* frozen);

/** Parses a number the strict way: the whole text must be one finite number
    (leading white space allowed, as `strtod` skips it). */
bool parseStrictNumber (const juce::String& text, double& value);
} // namespace NimbPresetFile
