#pragma once

#include "NimbValueList.h"

/** Which preset the live sound came from: a factory number, or a user file's
    name, path and the values it was loaded or saved with (the reference
    that "modified" is measured against). Every undo step and comparison slot
    carries one, so undo brings the preset name back too. */
struct NimbPresetIdentity
{
    NimbValueList reference;
    juce::String name;
    juce::String path;
    /** The factory preset, or -1 for a user file or none. */
    int factory = -1;

    bool operator== (const NimbPresetIdentity& other) const
    {
        return reference == other.reference && name == other.name && path == other.path && factory == other.factory;
    }
};

/** Where the live identity is kept (the preset library); the history reads
    it into each step and puts a step's identity back. */
class NimbIdentityHolder
{
public:
    virtual ~NimbIdentityHolder() = default;
    virtual NimbPresetIdentity identity() const = 0;
    virtual void setIdentity (const NimbPresetIdentity& identity) = 0;
};
