/*
 * Translates between the names used in text and the indexes of five fixed lists, with one set of
 * lookup methods shared by all.
 */
#include "Scene/Effects/ParticleSystemNames.h"

#include "Core/StringUtils.h"

namespace world {

namespace {

// The position in the array is the index, so reordering names changes what an index means.
const char* const kEmitterTypes[] = {"Standard", "RadialDirection", "Radial", "Box"};
const char* const kPriorities[] = {"Low", "Medium", "High"};
const char* const kParticleTypes[] = {"Sorted", "PointSprite", "Additive"};
const char* const kDrawOrders[] = {"Front", "Back"};
const char* const kBlendModes[] = {"AlphaBlend", "Additive"};

} // namespace

// Each count must match its array, as it bounds both lookups.
const ParticleSystemNameList kEmitterTypeNames{kEmitterTypes, 4};
const ParticleSystemNameList kPriorityNames{kPriorities, 3};
const ParticleSystemNameList kParticleTypeNames{kParticleTypes, 3};
const ParticleSystemNameList kDrawOrderNames{kDrawOrders, 2};
const ParticleSystemNameList kBlendModeNames{kBlendModes, 2};

int ParticleSystemNameList::find(const std::string& text) const
{
    for (int i = 0; i < count; ++i)
        if (core::equalsNoCase(text, names[i]))
            return i;
    return -1;
}

int ParticleSystemNameList::findOrFirst(const std::string& text) const
{
    // An unknown emitter type thus becomes 0, "Standard".
    const int index = find(text);
    return index >= 0 ? index : 0;
}

const char* ParticleSystemNameList::name(int index) const
{
    // For draw orders, index 1 gives "Back"; 2 or -1 gives "Front".
    return index >= 0 && index < count ? names[index] : names[0];
}

} // namespace world
