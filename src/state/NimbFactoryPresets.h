#pragma once

#include "NimbValueList.h"

/** One factory preset: its family supplies the main controls (and, from
    preset 3 on, the Refined-mode values); `values` are its own overrides. */
struct NimbFactoryPreset
{
    const char* name;
    const char* family;
    const char* instrument;
    int familyIndex;
    NimbValueList values;
};

/** A menu group of the preset browser: preset numbers in menu order. */
struct NimbPresetGroup
{
    const char* name;
    std::vector<int> indices;
};

/** The six main controls shared by the presets of one family. */
struct NimbPresetFamily
{
    const char* name;
    float transform, space, motion, tone, mix, output;
    const char* mood;
};

/** The 30 factory presets; a preset's number is its index. Built once. */
const std::vector<NimbFactoryPreset>& nimbFactoryPresets();

/** The six browser groups, in menu order. */
const std::vector<NimbPresetGroup>& nimbPresetGroups();

/** Veil, Pulse and Abyss, indexed by `familyIndex`. */
const std::vector<NimbPresetFamily>& nimbPresetFamilies();

/** Every preset number once, in menu order (the groups concatenated). */
const std::vector<int>& nimbPresetMenuOrder();

/** The browser's one-line description of a preset (number clamped to 0..29). */
juce::String nimbPresetDescription (int index);

/** Clamps a factory preset number into the table. */
int nimbClampPresetIndex (int index) noexcept;

/** A preset's complete value list, built on `defaults` (every ranged
    parameter at its default, in parameter order): family controls, the
    division, the character, the family's Refined values, then the preset's
    own overrides. */
NimbValueList nimbFactoryValues (int index, NimbValueList defaults);
