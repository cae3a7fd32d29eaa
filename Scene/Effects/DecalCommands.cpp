// The decal and env map property commands. Each acts on the active template
// while it is of its type. A value set here that the template cannot keep
// (no definition, or one that answers another value) is noted on the
// template, whose save then refuses: its text would lose the value.

#include "Game/Objects/Base/TemplateProperties.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Effects/Decal.h"
#include "Scene/Effects/EffectTemplateCommands.h"
#include "Scene/Effects/EnvMap.h"
#include "Scene/Object/ObjectUtils.h"

namespace world {

namespace {

// The static_cast makes no check of its own: it relies on getActiveTemplate being asked for the
// decal class id, so the id and the cast type must change together. A null answer stays null
// through the cast, and the callers below test for it.
Decal* activeDecal()
{
    return static_cast<Decal*>(getActiveTemplate(kClassIdDecal));
}

// Same pattern as activeDecal, with the env map id paired with the env map type.
EnvMap* activeEnvMap()
{
    return static_cast<EnvMap*>(getActiveTemplate(kClassIdEnvMap));
}

// The predicate for activeWhen. It uses the same lookup as the accessors, so a command's
// availability and the object it acts on cannot disagree.
bool decalActive()
{
    return activeDecal() != nullptr;
}

bool envMapActive()
{
    return activeEnvMap() != nullptr;
}

// Turns one getter and setter pair of Decal into two static functions that carry no state, because
// the registration below takes plain function addresses. The member pointers and the name are
// template arguments, so each property gets its own pair of functions at compile time.
template <const char* Name, class V, V (Decal::*Get)(), void (Decal::*Set)(V)>
struct DecalValue {
    static V get()
    {
        Decal* d = activeDecal();
        // With no active decal the answer is the value-initialised V: false, 0 or 0.0f.
        return d ? (d->*Get)() : V{};
    }
    static void set(V value)
    {
        // The lookup is done once and the pointer is used for the store, the read-back and the
        // note, so all three concern the same decal.
        Decal* d = activeDecal();
        if (!d)
            return;
        (d->*Set)(value);
        // The value is read back after the store and compared exactly, with no tolerance. Setting
        // size to 2.5 when the getter then answers 2.5 notes nothing; an answer of 2.0 notes
        // "size". A NaN is noted too, since it equals nothing.
        if (!((d->*Get)() == value))
            d->noteDroppedValue(Name);
    }
};

// The text form of DecalValue. It is a separate template because the setter takes a const
// reference while the getter returns by value, so a single type V cannot describe both signatures.
template <const char* Name, std::string (Decal::*Get)(), void (Decal::*Set)(const std::string&)>
struct DecalText {
    static std::string get()
    {
        Decal* d = activeDecal();
        return d ? (d->*Get)() : std::string();
    }
    static void set(const std::string& value)
    {
        Decal* d = activeDecal();
        if (!d)
            return;
        (d->*Set)(value);
        // The comparison is on the whole string, so a stored name that differs only in case or in
        // a trailing character counts as dropped.
        if ((d->*Get)() != value)
            d->noteDroppedValue(Name);
    }
};

// The console type holds the three components separately, so the vector is unpacked here and
// packed again in setDecalColor in the same x, y, z order.
ConsoleColorFloat getDecalColor()
{
    math::Vec3 c;
    // Without an active decal, c keeps what its default constructor gave it, and that is returned.
    if (Decal* d = activeDecal())
        d->getColor(c);
    return {c.x, c.y, c.z};
}

// Written by hand instead of through DecalValue because the decal's color getter fills a reference
// and returns nothing.
void setDecalColor(ConsoleColorFloat value)
{
    Decal* d = activeDecal();
    if (!d)
        return;
    const math::Vec3 wanted(value.x, value.y, value.z);
    d->setColor(wanted);
    math::Vec3 kept;
    d->getColor(kept);
    // One differing component is enough, and the note names the color as a whole. Wanted 1, 0.5, 0
    // against kept 1, 0.5, 0.2 fails on z and notes "color" once.
    if (kept.x != wanted.x || kept.y != wanted.y || kept.z != wanted.z)
        d->noteDroppedValue("color");
}

// With no active env map the answer is false, the same as for an env map that is not static.
bool getEnvMapIsStatic()
{
    EnvMap* e = activeEnvMap();
    return e ? e->getIsStatic() : false;
}

// The env map setters follow the set, read back and note sequence of DecalValue, which is bound to
// Decal member pointers and so cannot serve them.
void setEnvMapIsStatic(bool value)
{
    EnvMap* e = activeEnvMap();
    if (!e)
        return;
    e->setIsStatic(value);
    if (e->getIsStatic() != value)
        e->noteDroppedValue("isStatic");
}

// These names are arrays because a string literal cannot be a template argument, while an array
// with static storage can. Each must be spelled like the name registered for the same property in
// addDecalCommands, or a dropped value is noted under a name the console does not use.
constexpr char kIsStatic[] = "isStatic";
constexpr char kDecalTextureName[] = "decalTextureName";
constexpr char kDecalNormalMapName[] = "decalNormalMapName";
constexpr char kRandomColorIntensity[] = "randomColorIntensity";
constexpr char kRandomSize[] = "randomSize";
constexpr char kSize[] = "size";
constexpr char kRandomRotation[] = "randomRotation";
constexpr char kRotation[] = "rotation";
constexpr char kAnimationEnable[] = "animationEnable";
constexpr char kAnimationSpeed[] = "animationSpeed";
constexpr char kAnimationFrameWidth[] = "animationFrameWidth";
constexpr char kAnimationFrameHeight[] = "animationFrameHeight";
// The two relative names begin with "set" because they are registered as methods, not as
// properties.
constexpr char kFrameWidthRelative[] = "setAnimationFrameWidthRelative";
constexpr char kFrameHeightRelative[] = "setAnimationFrameHeightRelative";
constexpr char kAnimationRandomizedStartFrame[] = "animationRandomizedStartFrame";
constexpr char kAnimationFrameCount[] = "animationFrameCount";
constexpr char kAnimationFrameCountX[] = "animationFrameCountX";

float getEnvMapSize()
{
    EnvMap* e = activeEnvMap();
    return e ? e->getSize() : 0.0f;
}

// Does nothing without an active env map, so there is then no template to note the loss on.
void setEnvMapSize(float value)
{
    EnvMap* e = activeEnvMap();
    if (!e)
        return;
    e->setSize(value);
    if (e->getSize() != value)
        e->noteDroppedValue("size");
}

} // namespace

// Can be called more than once: the alias is built on the first call and registered only while no
// type of that name is found.
void registerEffectConsoleTypes()
{
    registerEngineTemplateConsoleTypes();
    // Static because its address is handed to the registry; a local object would leave that
    // pointer dangling when the function returns.
    static const io::ConsoleType colorType = consoleTypeAlias("Vec3ColorFloat", "Vec3");
    if (!io::findConsoleType(colorType.name))
        io::registerConsoleType(&colorType);
}

void addEnvMapCommands(const io::ConsoleCommandBuilder& b)
{
    b.property("isStatic", &getEnvMapIsStatic, &setEnvMapIsStatic).activeWhen(&envMapActive);
}

// Kept apart from addEnvMapCommands so that the caller decides when the reader of "size" is added.
void addEnvMapSaveLineReaders(const io::ConsoleCommandBuilder& b)
{
    b.property("size", &getEnvMapSize, &setEnvMapSize).activeWhen(&envMapActive);
}

void addDecalCommands(const io::ConsoleCommandBuilder& b)
{
    using D = Decal;
    using IsStatic = DecalValue<kIsStatic, bool, &D::getIsStatic, &D::setIsStatic>;
    using TextureName = DecalText<kDecalTextureName, &D::getDecalTextureName, &D::setDecalTextureName>;
    using NormalMapName = DecalText<kDecalNormalMapName, &D::getDecalNormalMapName, &D::setDecalNormalMapName>;
    using RandomColorIntensity =
        DecalValue<kRandomColorIntensity, float, &D::getRandomColorIntensity, &D::setRandomColorIntensity>;
    using RandomSize = DecalValue<kRandomSize, float, &D::getRandomSize, &D::setRandomSize>;
    using Size = DecalValue<kSize, float, &D::getSize, &D::setSize>;
    using RandomRotation = DecalValue<kRandomRotation, float, &D::getRandomRotation, &D::setRandomRotation>;
    using Rotation = DecalValue<kRotation, float, &D::getRotation, &D::setRotation>;
    using AnimationEnable = DecalValue<kAnimationEnable, bool, &D::getAnimationEnable, &D::setAnimationEnable>;
    using AnimationSpeed = DecalValue<kAnimationSpeed, float, &D::getAnimationSpeed, &D::setAnimationSpeed>;
    using FrameWidth =
        DecalValue<kAnimationFrameWidth, int, &D::getAnimationFrameWidth, &D::setAnimationFrameWidth>;
    using FrameHeight =
        DecalValue<kAnimationFrameHeight, int, &D::getAnimationFrameHeight, &D::setAnimationFrameHeight>;
    using WidthRelative = DecalValue<kFrameWidthRelative, float, &D::getAnimationFrameWidthRelative,
                                     &D::setAnimationFrameWidthRelative>;
    using HeightRelative = DecalValue<kFrameHeightRelative, float, &D::getAnimationFrameHeightRelative,
                                      &D::setAnimationFrameHeightRelative>;
    using RandomizedStart = DecalValue<kAnimationRandomizedStartFrame, bool, &D::getAnimationRandomizedStartFrame,
                                       &D::setAnimationRandomizedStartFrame>;
    using FrameCount = DecalValue<kAnimationFrameCount, int, &D::getAnimationFrameCount, &D::setAnimationFrameCount>;
    using FrameCountX =
        DecalValue<kAnimationFrameCountX, int, &D::getAnimationFrameCountX, &D::setAnimationFrameCountX>;

    // "isStatic" and "size" are registered for env maps as well. The activeWhen predicate ties
    // each registration to its own template type, so leaving it off here would let the decal
    // version answer for an env map.
    b.property("isStatic", &IsStatic::get, &IsStatic::set).activeWhen(&decalActive);
    b.property("decalTextureName", &TextureName::get, &TextureName::set).activeWhen(&decalActive);
    b.property("decalNormalMapName", &NormalMapName::get, &NormalMapName::set).activeWhen(&decalActive);
    b.property("randomColorIntensity", &RandomColorIntensity::get, &RandomColorIntensity::set)
        .activeWhen(&decalActive);
    // Color uses the free functions above, since its getter does not fit the template.
    b.property("color", &getDecalColor, &setDecalColor).activeWhen(&decalActive);
    b.property("randomSize", &RandomSize::get, &RandomSize::set).activeWhen(&decalActive);
    b.property("size", &Size::get, &Size::set).activeWhen(&decalActive);
    b.property("randomRotation", &RandomRotation::get, &RandomRotation::set).activeWhen(&decalActive);
    b.property("rotation", &Rotation::get, &Rotation::set).activeWhen(&decalActive);
    b.property("animationEnable", &AnimationEnable::get, &AnimationEnable::set).activeWhen(&decalActive);
    b.property("animationSpeed", &AnimationSpeed::get, &AnimationSpeed::set).activeWhen(&decalActive);
    b.property("animationFrameWidth", &FrameWidth::get, &FrameWidth::set).activeWhen(&decalActive);
    b.property("animationFrameHeight", &FrameHeight::get, &FrameHeight::set).activeWhen(&decalActive);
    // Only the setter of each relative value is registered, so the console can write it but not
    // read it here. The getter is still needed as a template argument, for the read-back in set.
    b.method("setAnimationFrameWidthRelative", &WidthRelative::set).activeWhen(&decalActive);
    b.method("setAnimationFrameHeightRelative", &HeightRelative::set).activeWhen(&decalActive);
    b.property("animationRandomizedStartFrame", &RandomizedStart::get, &RandomizedStart::set)
        .activeWhen(&decalActive);
    b.property("animationFrameCount", &FrameCount::get, &FrameCount::set).activeWhen(&decalActive);
    b.property("animationFrameCountX", &FrameCountX::get, &FrameCountX::set).activeWhen(&decalActive);
}

} // namespace world
