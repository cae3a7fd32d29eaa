#pragma once
// The effect properties block: six emission modifiers that three of the
// effect bundle kinds carry beside their template base. Each modifier has an
// output range, a used switch and a mapping pair from each of six sources of
// motion. The server keeps, answers and saves the block; nothing evaluates it.

#include "Core/Math/Vector.h"

#include <ostream>
#include <string>

namespace world {

enum EffectModifier : int {
    EMAlphaIntensity = 0,
    EMEmitScaleFactor = 1,
    EMEmitSpeedScale = 2,
    EMAgeScaleFactor = 3,
    EMStartAge = 4,
    EMSoundIntensity = 5,
};

enum EffectSource : int {
    ESSpeed = 0,
    ESRotationalSpeed = 1,
    ESAcceleration = 2,
    ESAltitude = 3,
    ESEngine = 4,
    ESSpeedInDof = 5,
};

constexpr int kEffectModifierCount = 6;
constexpr int kEffectSourceCount = 6;

// The typed accessors of one modifier: its range, its switch and its
// mapping from each source, each forwarding to the generic accessors.
#define QV_EFFECT_SOURCE_ACCESSORS(M, S)                                                      \
    void set##M##From##S(float x, float y) { setFrom(EM##M, ES##S, x, y); }                   \
    math::Vec2 get##M##From##S() const { return getFrom(EM##M, ES##S); }
#define QV_EFFECT_MODIFIER_ACCESSORS(M)                                                       \
    void set##M##Range(float x, float y) { setRange(EM##M, x, y); }                           \
    math::Vec2 get##M##Range() const { return getRange(EM##M); }                              \
    void set##M##Used(bool value) { setUsed(EM##M, value); }                                  \
    bool get##M##Used() const { return getUsed(EM##M); }                                      \
    QV_EFFECT_SOURCE_ACCESSORS(M, Speed)                                                      \
    QV_EFFECT_SOURCE_ACCESSORS(M, RotationalSpeed)                                            \
    QV_EFFECT_SOURCE_ACCESSORS(M, Acceleration)                                               \
    QV_EFFECT_SOURCE_ACCESSORS(M, Altitude)                                                   \
    QV_EFFECT_SOURCE_ACCESSORS(M, Engine)                                                     \
    QV_EFFECT_SOURCE_ACCESSORS(M, SpeedInDof)

class EffectProperties {
public:
    EffectProperties();
    virtual ~EffectProperties();

    // The whole save text of the template that carries the block.
    virtual bool save(std::ostream& stream) = 0;
    // The ramp of value between a and b: rising from 0 to 1 when a < b,
    // falling from 1 to 0 otherwise.
    virtual float getRampFactor(float value, const math::Vec2& pair) const;
    // The names of the tables; empty outside them.
    static const char* getModifierName(int index);
    static const char* getSourceName(int index);

    QV_EFFECT_MODIFIER_ACCESSORS(AlphaIntensity)
    QV_EFFECT_MODIFIER_ACCESSORS(EmitScaleFactor)
    QV_EFFECT_MODIFIER_ACCESSORS(EmitSpeedScale)
    QV_EFFECT_MODIFIER_ACCESSORS(AgeScaleFactor)
    QV_EFFECT_MODIFIER_ACCESSORS(StartAge)
    QV_EFFECT_MODIFIER_ACCESSORS(SoundIntensity)

    // The generic accessors; an index outside the tables changes nothing
    // and reads (0, 0) or false.
    void setRange(int modifier, float x, float y);
    math::Vec2 getRange(int modifier) const;
    void setUsed(int modifier, bool value);
    bool getUsed(int modifier) const;
    void setFrom(int modifier, int source, float x, float y);
    math::Vec2 getFrom(int modifier, int source) const;

    // Appends the block's save section (framed by its two remark lines);
    // nothing when no mapping is set and no switch is on.
    void appendSaveSection(std::string& text) const;

private:
    math::Vec2 m_range[kEffectModifierCount];
    math::Vec2 m_from[kEffectModifierCount * kEffectSourceCount];
    bool m_used[kEffectModifierCount] = {};
};

#undef QV_EFFECT_MODIFIER_ACCESSORS
#undef QV_EFFECT_SOURCE_ACCESSORS

} // namespace world
