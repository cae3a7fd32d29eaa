#pragma once
// The named values of the particle-system templates: emitter types,
// priorities, particle types, draw orders and blend modes. Names are
// compared without regard to case; the saves write the list's spelling.

#include <string>

namespace world {

struct ParticleSystemNameList {
    const char* const* names;
    int count;

    // The index of the first name equal to text ignoring case; -1 for none.
    int find(const std::string& text) const;
    // The same, but 0 for none.
    int findOrFirst(const std::string& text) const;
    // The name of the index; the first name for an index outside the list.
    const char* name(int index) const;
};

extern const ParticleSystemNameList kEmitterTypeNames;   // Standard, RadialDirection, Radial, Box
extern const ParticleSystemNameList kPriorityNames;      // Low, Medium, High
extern const ParticleSystemNameList kParticleTypeNames;  // Sorted, PointSprite, Additive
extern const ParticleSystemNameList kDrawOrderNames;     // Front, Back
extern const ParticleSystemNameList kBlendModeNames;     // AlphaBlend, Additive

} // namespace world
