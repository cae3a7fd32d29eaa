/*
 * Lets a test read back what a template sends to its particle system definition: setters turn
 * their value into text with a describe overload and append it to one ordered call list. The
 * manager owns the definitions it makes, hands out raw pointers, and on release notes the name and
 * destroys the object. The registration puts the address of its own manager pointer into a class
 * registry and takes the entry out again when it ends. So the registry must outlive the
 * registration, and the manager must outlive the templates that still hold one of its definitions.
 */
#pragma once
// A particle-system manager for the tests and the fuzz target: its
// definitions keep every value they are given and record each call (the
// name and the value's text, "refresh", "emitterType <index>"); the
// registration publishes it under the singleton name "ParticleSystemManager"
// while it lives.

#include "Core/ClassManager.h"
#include "Scene/Effects/ParticleSystemManager.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace effecttest {

// The overloads share one name so that the macros below can call describe(v) for any property type
// and let the parameter type choose.
inline std::string describe(int v)
{
    return std::to_string(v);
}
inline std::string describe(bool v)
{
    return v ? "1" : "0";
}
// A stream writes up to six significant digits and drops trailing zeros, so 0.5f gives "0.5" and
// 1.0f gives "1", where std::to_string would give "0.500000".
inline std::string describe(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}
inline std::string describe(const math::Vec2& v)
{
    return describe(v.x) + "/" + describe(v.y);
}
// Parts are joined with slashes as in the console's own text, so the vector 1, 1, 0 is recorded as
// "1/1/0".
inline std::string describe(const math::Vec3& v)
{
    return describe(v.x) + "/" + describe(v.y) + "/" + describe(v.z);
}
inline std::string describe(const math::Vec4& v)
{
    return describe(v.x) + "/" + describe(v.y) + "/" + describe(v.z) + "/" + describe(v.w);
}
// The distribution type is written as its number here, not as the CRD_ name that the console
// prints.
inline std::string describe(const math::RandomDistribution& v)
{
    return std::to_string(v.type) + "/" + describe(v.a) + "/" + describe(v.b) + "/" + describe(v.randomSign);
}

// A definition that keeps every value and records each call.
struct RecordingDefinition final : world::IParticleSystemDefinition {
    RecordingDefinition(int kind, std::string name) : kind(kind), name(std::move(name)) {}
    // Shares the list with the setters, so the order of a value and the refresh after it stays
    // visible.
    void refresh() override { calls.push_back("refresh"); }
    // The type is recorded but not stored, and the entry starts in lower case, unlike the macro
    // entries, which use the property name as it is spelled in the setter.
    void setEmitterType(int v) override { calls.push_back("emitterType " + describe(v)); }
// Makes a setter, a getter and a zero-initialised public field for a value passed by copy.
// QV_KEEP(float, Gravity) gives setGravity, getGravity and the field Gravity, and
// setGravity(-9.8f) records "Gravity -9.8".
#define QV_KEEP(Type, Name)                                                                                    \
    void set##Name(Type v) override                                                                           \
    {                                                                                                         \
        Name = v;                                                                                             \
        calls.push_back(#Name " " + describe(v));                                                             \
    }                                                                                                         \
    Type get##Name() override { return Name; }                                                               \
    Type Name{};
// For struct values, which are read back through an out parameter. The separate member name lets a
// property exist both as a float and as a vector: RandomRotation and randomRotationVector live
// side by side, and the overloads of setRandomRotation choose between them.
#define QV_KEEP_OUT(Type, Name, Member)                                                                        \
    void set##Name(const Type& v) override                                                                    \
    {                                                                                                         \
        Member = v;                                                                                           \
        calls.push_back(#Name " " + describe(v));                                                             \
    }                                                                                                         \
    void get##Name(Type& v) override { v = Member; }                                                          \
    Type Member{};
// Records the text as given, so an empty value leaves the property name followed by one space.
#define QV_KEEP_TEXT(Name)                                                                                     \
    void set##Name(const std::string& v) override                                                             \
    {                                                                                                         \
        Name = v;                                                                                             \
        calls.push_back(#Name " " + v);                                                                       \
    }                                                                                                         \
    std::string get##Name() override { return Name; }                                                         \
    std::string Name;
    // A pure virtual function of the interface left out of this list would make the struct
    // abstract and stop createDefinition from compiling, and override rejects a signature that
    // does not match.
    QV_KEEP(bool, IsLocalSystem)
    QV_KEEP(bool, NoRotationFromParent)
    QV_KEEP(float, EmitFrequency)
    QV_KEEP(float, EmitTime)
    QV_KEEP(float, EmitDelay)
    QV_KEEP(bool, IsLooping)
    QV_KEEP(int, EmitPrio)
    QV_KEEP(int, LodDistance)
    QV_KEEP(int, QualityLevel)
    QV_KEEP(float, PreWarmTime)
    QV_KEEP(float, RandomSpeed)
    QV_KEEP(float, EmitSpeed)
    QV_KEEP_OUT(math::Vec4, EmitSpeedGraph, emitSpeedGraph)
    QV_KEEP_OUT(math::Vec3, EmitDirection, emitDirection)
    QV_KEEP_OUT(math::Vec3, RandomDirectionAngle, randomDirectionAngle)
    QV_KEEP_OUT(math::RandomDistribution, EmitRangeX, emitRangeX)
    QV_KEEP_OUT(math::RandomDistribution, EmitRangeY, emitRangeY)
    QV_KEEP_OUT(math::RandomDistribution, EmitRangeZ, emitRangeZ)
    QV_KEEP_OUT(math::Vec3, EmitRadius, emitRadius)
    QV_KEEP(float, RadialDirection)
    QV_KEEP(float, RandomRadialDirection)
    QV_KEEP(float, TimeToLive)
    QV_KEEP(float, RandomTimeToLive)
    QV_KEEP(bool, AlignRotationToSpeed)
    QV_KEEP_OUT(math::Vec4, RotationGraph, rotationGraph)
    QV_KEEP(float, Gravity)
    QV_KEEP_OUT(math::Vec4, GravityGraph, gravityGraph)
    QV_KEEP(float, AirResistance)
    QV_KEEP_OUT(math::Vec4, AirResistanceGraph, airResistanceGraph)
    QV_KEEP(float, WindAffectionFactor)
    QV_KEEP(bool, CollisionEnable)
    QV_KEEP(float, CollisionSpeedAlongNormal)
    QV_KEEP(float, CollisionSpeedAlongPlane)
    QV_KEEP(bool, ForceToWaterSurface)
    QV_KEEP(float, WaterSurfaceOffset)
    QV_KEEP_OUT(math::Vec4, TransparencyGraph, transparencyGraph)
    QV_KEEP(bool, IsStaticSystem)
    QV_KEEP_OUT(math::Vec3, Color1, color1)
    QV_KEEP_OUT(math::Vec3, Color2, color2)
    QV_KEEP_OUT(math::Vec4, ColorBlendGraph, colorBlendGraph)
    QV_KEEP(float, RandomIntensity)
    QV_KEEP(float, LightMapIntensityOffset)
    // Starts unset (below 0), which the save leaves out.
    void setLightAffectionFactor(float v) override
    {
        LightAffectionFactor = v;
        calls.push_back("LightAffectionFactor " + describe(v));
    }
    float getLightAffectionFactor() override { return LightAffectionFactor; }
    // QV_KEEP would start the field at 0, which does not count as unset, so setter, getter and
    // field are written out here.
    float LightAffectionFactor = -1.0f;
    QV_KEEP(float, AlphaCull)
    QV_KEEP(float, ParticleMaxSize)
    QV_KEEP(float, RandomSize)
    QV_KEEP_OUT(math::Vec4, SizeGraph, sizeGraph)
    QV_KEEP(int, ParticleType)
    QV_KEEP(int, DrawOrder)
    QV_KEEP(bool, NearCullingEnable)
    QV_KEEP(float, WindAgingFactor)
    QV_KEEP(float, WindSpeedAgeDistance)
    QV_KEEP_TEXT(TextureName)
    QV_KEEP(int, ParticleShaderType)
    QV_KEEP(bool, AnimationEnable)
    QV_KEEP(bool, AnimationPlayOnce)
    QV_KEEP(float, AnimationSpeed)
    QV_KEEP(int, AnimationFrameWidth)
    QV_KEEP(int, AnimationFrameHeight)
    QV_KEEP(float, AnimationFrameWidthRelative)
    QV_KEEP(float, AnimationFrameHeightRelative)
    QV_KEEP(bool, AnimationRandomizedStartFrame)
    QV_KEEP(int, AnimationFrameCount)
    QV_KEEP(int, AnimationFrameCountX)
    QV_KEEP(float, SelfShadowIntensity)
    QV_KEEP_OUT(math::Vec2, PivotOffset, pivotOffset)
    QV_KEEP(float, RandomRotation)
    QV_KEEP(float, RandomRotationSpeed)
    QV_KEEP(float, RotationSpeed)
    QV_KEEP_OUT(math::Vec3, RandomRotation, randomRotationVector)
    QV_KEEP_OUT(math::Vec3, RandomRotationSpeed, randomRotationSpeedVector)
    QV_KEEP_OUT(math::Vec3, RotationSpeed, rotationSpeedVector)
    QV_KEEP(int, BlendMode)
    QV_KEEP(bool, WriteZ)
    QV_KEEP_TEXT(Geometry)
    QV_KEEP(float, DirectionalScale)
    QV_KEEP(float, FadeInFactor)
    QV_KEEP(float, FadeOutFactor)
    QV_KEEP(float, TextureTileFactor)
    QV_KEEP(float, TextureOffsetVelocity)
    QV_KEEP(int, NumPlanes)
    QV_KEEP(float, MinTrailVelocity)
    QV_KEEP_TEXT(ParticleSystemTemplate)
    QV_KEEP(float, SpeedFromParticle)
#undef QV_KEEP
#undef QV_KEEP_OUT
#undef QV_KEEP_TEXT

    int kind;
    std::string name;
    // Nothing clears the list, so a test that wants the effect of one command must note the size
    // first.
    std::vector<std::string> calls;
};

struct RecordingManager final : world::IParticleSystemManager {
    world::IParticleSystemDefinition* createDefinition(int kind, const std::string& name) override
    {
        // The vector may move its unique_ptrs when it grows, but the definitions stay where they
        // are, so pointers handed out earlier remain valid.
        made.push_back(std::make_unique<RecordingDefinition>(kind, name));
        return made.back().get();
    }
    // Records the name and frees the definition.
    void releaseDefinition(world::IParticleSystemDefinition* definition) override
    {
        // Compares addresses alone; a pointer that is not in the list, null included, changes
        // nothing and leaves no entry in released.
        for (auto it = made.begin(); it != made.end(); ++it)
            if (it->get() == definition) {
                // The name is copied before the erase, which destroys the definition that holds
                // it.
                released.push_back((*it)->name);
                made.erase(it);
                return;
            }
    }
    RecordingDefinition* find(const std::string& name)
    {
        // Searches from the newest back, so of two live definitions with one name the later one is
        // answered.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->name == name)
                return it->get();
        return nullptr;
    }
    // Holds the live definitions in the order they were made, so its size goes down again with
    // each release.
    std::vector<std::unique_ptr<RecordingDefinition>> made;
    std::vector<std::string> released;
};

// Registers the manager under its singleton name while it lives.
class ManagerRegistration {
public:
    ManagerRegistration(core::ClassManager& classes, RecordingManager& manager) : m_classes(classes), m_pointer(&manager)
    {
        core::SingletonInfo info;
        info.name = "ParticleSystemManager";
        // The registry gets the address of the member, not of the manager, so this object must
        // stay where it is while it is registered.
        info.pptr = reinterpret_cast<void**>(&m_pointer);
        info.flags = core::SRFExternal;
        m_classes.registerSingleton(info);
    }
    // Uses the same name as the constructor; with another one the registry would keep an address
    // inside a dead object.
    ~ManagerRegistration() { m_classes.unregisterSingleton("ParticleSystemManager"); }
    // A copy would unregister the name a second time while the registered address still pointed
    // into the first object.
    ManagerRegistration(const ManagerRegistration&) = delete;
    ManagerRegistration& operator=(const ManagerRegistration&) = delete;

private:
    core::ClassManager& m_classes;
    // Typed as the interface, so what is read through the published address is an interface
    // pointer whatever the layout of RecordingManager.
    world::IParticleSystemManager* m_pointer;
};

} // namespace effecttest
