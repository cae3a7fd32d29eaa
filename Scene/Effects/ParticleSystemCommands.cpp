// The property commands of the particle-system templates (start-up runs 2 to
// 6: "Emitter", "Rendering", "Animation", "Particle", "Physics") and the
// readers of their save lines that no property command reads. The commands
// of every particle system reach the active one through the module's
// look-up; the others act on one type each, and the types that share a
// command name each have their own copy, of which the console runs the one
// that is active. A value set here that the template cannot keep (no
// definition, or one that answers another value) is noted on the template,
// whose save then refuses: its text would lose the value. The emitter type
// and the view flags are the template's own and are always kept.

#include "Game/Objects/Base/TemplateProperties.h"
#include "Scene/Effects/EffectTemplateCommands.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Effects/MeshParticleSystem.h"
#include "Scene/Effects/NonScreenAlignedParticleSystem.h"
#include "Scene/Effects/ParticleSystemEmitter.h"
#include "Scene/Effects/ParticleSystemNames.h"
#include "Scene/Effects/SpriteParticleSystem.h"
#include "Scene/Effects/TrailSystem.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace world {

// The helpers live in a namespace of their own, so a unity batch that joins
// this file to the other command files finds no clash of names.
namespace particlesystemcommands {
namespace {

// The console categories of the runs.
constexpr int kCategoryEmitter = 21;
// These values go to b.object at the head of each run and apply to the commands registered after
// it, up to the next b.object call. Moving a command to another run therefore changes its
// category.
constexpr int kCategoryRendering = 22;
constexpr int kCategoryAnimation = 23;
constexpr int kCategoryParticle = 19;
constexpr int kCategoryPhysics = 1;
constexpr int kCategoryDefault = 0;

// The cast is not checked at run time: it is right only when ClassId is the id of T, and a wrong
// pair would still compile. That is why the pairs are fixed once, in the aliases below. A null
// look-up stays null through the cast.
template <class T, int ClassId>
T* active()
{
    return static_cast<T*>(getActiveTemplate(ClassId));
}

// Constant function pointers, so a look-up can be a template argument. Each one yields its own set
// of static functions, and the template type is taken from what the look-up returns.
constexpr auto activeSprite = &active<SpriteParticleSystem, kClassIdSpriteParticleSystem>;
constexpr auto activeMesh = &active<MeshParticleSystem, kClassIdMeshParticleSystem>;
constexpr auto activeTrail = &active<TrailSystem, kClassIdTrailSystem>;
constexpr auto activeSystemEmitter = &active<ParticleSystemEmitter, kClassIdParticleSystemEmitter>;
constexpr auto activeNonScreenAligned =
    &active<NonScreenAlignedParticleSystem, kClassIdNonScreenAlignedParticleSystem>;
// These two look-ups come from the module and cover several classes, so the accessors used with
// them must belong to the type they return or to a base of it.
constexpr auto activeAny = &getActiveParticleSystemTemplate;
constexpr auto activeRendered = &getActiveRenderedParticleSystemTemplate;

// The test handed to activeWhen, which lets several commands share a name. With a trail active,
// isActive<activeTrail> is true and isActive<activeSprite> false, so "textureName" acts on the
// TrailSystem.
template <auto Active>
bool isActive()
{
    return Active() != nullptr;
}

// A command name as a template argument.
template <std::size_t N>
struct Name {
    // N counts the closing zero, so "gravity" gives N = 8 and text can be used as a C string. The
    // member has to be public for the type to serve as a template parameter. The template argument
    // has static storage, so pointers to text stay valid for the whole run.
    char text[N];
    // Not explicit, so a literal written among the template arguments converts by itself;
    // constexpr, because that happens at compile time.
    constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// Whether the template kept the value it was given.
template <class V>
bool kept(const V& a, const V& b)
{
    // Exact comparison without tolerance: a number that the definition rounds or limits counts as
    // not kept. A NaN is unequal even to itself, so it always counts as lost.
    return a == b;
}
// The plain overloads win over the template above for their types and compare member by member,
// with no need of an operator==. An overload for a further type must stand before Value: the call
// there finds functions declared earlier, or those in the argument type's own namespace, which is
// not this one.
bool kept(const math::Vec2& a, const math::Vec2& b)
{
    return a.x == b.x && a.y == b.y;
}
bool kept(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool kept(const math::Vec4& a, const math::Vec4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// All four fields must agree. Two distributions with equal a and b but a different randomSign
// count as different.
bool kept(const math::RandomDistribution& a, const math::RandomDistribution& b)
{
    return a.type == b.type && a.a == b.a && a.b == b.b && a.randomSign == b.randomSign;
}

// A value kept in the definition: read and set through the template.
template <auto Active, Name N, auto Get, auto Set>
struct Value {
    using T = std::remove_pointer_t<decltype(Active())>;
    using V = std::decay_t<decltype((std::declval<T&>().*Get)())>;
    // With nothing active the answer is a value-initialised V. V is the decayed return type of the
    // getter, so an accessor that returns a reference still gives a copy here.
    static V get()
    {
        T* t = Active();
        return t ? (t->*Get)() : V{};
    }
    // A loss is found by a round trip: set, read back, compare. Without a definition, setting
    // gravity to 2.5 reads back 0 and "gravity" is noted. Setting it to 0 also reads back 0 and
    // nothing is noted, rightly, since the save would write that same 0.
    static void set(V value)
    {
        T* t = Active();
        if (!t)
            return;
        (t->*Set)(value);
        if (!kept((t->*Get)(), value))
            t->noteDroppedValue(N.text);
    }
};

// A colour, read and written under the colour type's name.
template <auto Active, Name N, auto Get, auto Set>
struct Color {
    using V = Value<Active, N, Get, Set>;
    // The work is left to Value, so a lost colour is noted like any other value; only the type
    // changes on the way to and from the console.
    static ConsoleColorVec3 get()
    {
        const math::Vec3 c = V::get();
        return {c.x, c.y, c.z};
    }
    static void set(ConsoleColorVec3 value) { V::set(math::Vec3(value.x, value.y, value.z)); }
};

// A named value: the name of the list the definition's index names. A name
// outside the list changes nothing (Ignored) or selects the first one.
template <auto Active, Name N, auto Get, auto Set, const ParticleSystemNameList* List, bool Ignored>
struct Named {
    using T = std::remove_pointer_t<decltype(Active())>;
    // The empty string means that no template is active. It differs from the answer of an active
    // template without a definition, which is the first name of the list.
    static std::string get()
    {
        T* t = Active();
        return t ? (t->*Get)() : std::string();
    }
    static void set(const std::string& name)
    {
        T* t = Active();
        if (!t)
            return;
        (t->*Set)(name);
        // The expected result is worked out from the list, as the setter itself reports nothing.
        // Ignored must match what Set does with an unknown name, or the check would expect the
        // wrong index.
        const int wanted = Ignored ? List->find(name) : List->findOrFirst(name);
        // A negative index means an ignored name: nothing was meant to change, so nothing is
        // noted. The comparison uses the list's spelling, since name may come in another letter
        // case. Example: without a definition, emitPrio set to the second name reads back the
        // first and is noted, while an unknown name is not.
        if (wanted >= 0 && (t->*Get)() != List->name(wanted))
            t->noteDroppedValue(N.text);
    }
};

template <auto Active, Name N, auto Get, auto Set>
void value(const io::ConsoleCommandBuilder& b)
{
    using K = Value<Active, N, Get, Set>;
    // The functions are static and hold no template: the look-up runs afresh at each call.
    // Accessors and activity test share the same Active, so both judge the same template.
    b.property(N.text, &K::get, &K::set).activeWhen(&isActive<Active>);
}

// A set-only value: a method of exactly one argument.
template <auto Active, Name N, auto Get, auto Set>
void method(const io::ConsoleCommandBuilder& b)
{
    using K = Value<Active, N, Get, Set>;
    // Get is still required although the console cannot read the value, because K::set reads back
    // what it has set.
    b.method(N.text, &K::set).activeWhen(&isActive<Active>);
}

template <auto Active, Name N, auto Get, auto Set>
void color(const io::ConsoleCommandBuilder& b)
{
    using K = Color<Active, N, Get, Set>;
    // The signatures of K carry ConsoleColorVec3 where the accessors use math::Vec3, and this is
    // what tells the console that the property is a colour.
    b.property(N.text, &K::get, &K::set).activeWhen(&isActive<Active>);
}

template <auto Active, Name N, auto Get, auto Set, const ParticleSystemNameList* List, bool Ignored>
void named(const io::ConsoleCommandBuilder& b)
{
    using K = Named<Active, N, Get, Set, List, Ignored>;
    b.property(N.text, &K::get, &K::set).activeWhen(&isActive<Active>);
}

} // namespace

// The value commands, by active look-up, command name and accessor name.
#define QV_VALUE(Active, Class, Command, Accessor) value<Active, Command, &Class::get##Accessor, &Class::set##Accessor>(b)
// Both macros need a builder named b in scope and form the accessor names by pasting: TimeToLive
// gives getTimeToLive and setTimeToLive. The command name is a separate argument, so it may be
// spelt differently from the accessor.
#define QV_METHOD(Active, Class, Command, Accessor) method<Active, Command, &Class::get##Accessor, &Class::set##Accessor>(b)

// Only registers functions; no template is touched until a command runs. The look-up named first
// in each entry decides which templates the command can reach.
void addCommands(const io::ConsoleCommandBuilder& b)
{
    using PS = ParticleSystemBase;
    using R = RenderedParticleSystemBase;
    using S = SpriteParticleSystem;
    using M = MeshParticleSystem;
    using T = TrailSystem;
    using E = ParticleSystemEmitter;
    using N = NonScreenAlignedParticleSystem;

    // Run 2: the emission of every particle system, the static-system flag
    // of the rendered ones, the sprites' near culling.
    b.object("ObjectTemplate", 2, kCategoryEmitter);
    // Used for what the template stores itself. These commands call the accessors directly,
    // without the read-back of Value, as a missing definition cannot lose their values.
    auto any = b.on(activeAny);
    // Reading answers the text as it was given, so the console may show another letter case than
    // the save line does. An unknown type leaves the old one in place and is not noted.
    any.property("emitterType", &PS::getEmitterTypeText, &PS::setEmitterType);
    QV_VALUE(activeAny, PS, "isLocalSystem", IsLocalSystem);
    QV_VALUE(activeAny, PS, "noRotationFromParent", NoRotationFromParent);
    QV_VALUE(activeAny, PS, "emitFrequency", EmitFrequency);
    QV_VALUE(activeAny, PS, "emitTime", EmitTime);
    QV_VALUE(activeAny, PS, "emitDelay", EmitDelay);
    QV_VALUE(activeAny, PS, "isLooping", IsLooping);
    // The last argument is true because the priority setters skip an unknown name; such a name
    // must not make the save refuse.
    named<activeAny, "emitPrio", &PS::getEmitPrio, &PS::setEmitPrio, &kPriorityNames, true>(b);
    named<activeAny, "LodDistance", &PS::getLodDistance, &PS::setLodDistance, &kPriorityNames, true>(b);
    named<activeAny, "QualityLevel", &PS::getQualityLevel, &PS::setQualityLevel, &kPriorityNames, true>(b);
    QV_VALUE(activeAny, PS, "preWarmTime", PreWarmTime);
    QV_VALUE(activeAny, PS, "randomSpeed", RandomSpeed);
    QV_VALUE(activeAny, PS, "emitSpeed", EmitSpeed);
    QV_VALUE(activeAny, PS, "emitSpeedGraph", EmitSpeedGraph);
    QV_VALUE(activeAny, PS, "emitDirection", EmitDirection);
    QV_VALUE(activeAny, PS, "randomDirectionAngle", RandomDirectionAngle);
    QV_VALUE(activeAny, PS, "emitRangeX", EmitRangeX);
    QV_VALUE(activeAny, PS, "emitRangeY", EmitRangeY);
    QV_VALUE(activeAny, PS, "emitRangeZ", EmitRangeZ);
    QV_VALUE(activeAny, PS, "emitRadius", EmitRadius);
    QV_VALUE(activeAny, PS, "radialDirection", RadialDirection);
    QV_VALUE(activeAny, PS, "randomRadialDirection", RandomRadialDirection);
    any.property("showInFirstPerson", &PS::getShowInFirstPerson, &PS::setShowInFirstPerson);
    any.property("showInThirdPerson", &PS::getShowInThirdPerson, &PS::setShowInThirdPerson);
    any.property("showInZoomedMode", &PS::getShowInZoomedMode, &PS::setShowInZoomedMode);
    // From here on the look-up is narrower: the command is inactive unless the active template is
    // of the type the look-up covers.
    QV_VALUE(activeRendered, R, "isStaticSystem", IsStaticSystem);
    QV_VALUE(activeSprite, S, "nearCullingEnable", NearCullingEnable);

    // Run 3: drawing.
    b.object("ObjectTemplate", 2, kCategoryRendering);
    // With false, an unknown name is expected to end up as the first entry of the list, and a note
    // is made if the template then answers another.
    named<activeMesh, "blendMode", &M::getBlendModeName, &M::setBlendMode, &kBlendModeNames, false>(b);
    named<activeMesh, "drawOrder", &M::getDrawOrderName, &M::setDrawOrder, &kDrawOrderNames, false>(b);
    QV_VALUE(activeMesh, M, "writeZ", WriteZ);
    QV_VALUE(activeMesh, M, "geometry", Geometry);
    named<activeSprite, "particleType", &S::getParticleTypeName, &S::setParticleType, &kParticleTypeNames, false>(b);
    // The second command of this name. It does not replace the mesh one above, as the two activity
    // tests tell them apart.
    named<activeSprite, "drawOrder", &S::getDrawOrderName, &S::setDrawOrder, &kDrawOrderNames, false>(b);
    QV_VALUE(activeSprite, S, "textureName", TextureName);
    QV_VALUE(activeSprite, S, "particleShaderType", ParticleShaderType);
    QV_VALUE(activeNonScreenAligned, N, "textureName", TextureName);
    QV_VALUE(activeNonScreenAligned, N, "particleShaderType", ParticleShaderType);
    QV_VALUE(activeTrail, T, "textureName", TextureName);
    QV_VALUE(activeTrail, T, "particleShaderType", ParticleShaderType);
    QV_VALUE(activeTrail, T, "textureTileFactor", TextureTileFactor);
    QV_VALUE(activeTrail, T, "textureOffsetVelocity", TextureOffsetVelocity);
    QV_VALUE(activeTrail, T, "numPlanes", NumPlanes);
    QV_VALUE(activeSystemEmitter, E, "particleSystemTemplate", ParticleSystemTemplate);

    // Run 4: texture animation.
    b.object("ObjectTemplate", 2, kCategoryAnimation);
    QV_VALUE(activeSprite, S, "animationEnable", AnimationEnable);
    QV_VALUE(activeSprite, S, "animationPlayOnce", AnimationPlayOnce);
    QV_VALUE(activeSprite, S, "animationSpeed", AnimationSpeed);
    QV_VALUE(activeSprite, S, "animationFrameWidth", AnimationFrameWidth);
    QV_VALUE(activeSprite, S, "animationFrameHeight", AnimationFrameHeight);
    // The relative frame sizes can be set but not asked for, unlike the absolute ones above.
    QV_METHOD(activeSprite, S, "setAnimationFrameWidthRelative", AnimationFrameWidthRelative);
    QV_METHOD(activeSprite, S, "setAnimationFrameHeightRelative", AnimationFrameHeightRelative);
    QV_VALUE(activeSprite, S, "animationRandomizedStartFrame", AnimationRandomizedStartFrame);
    QV_VALUE(activeSprite, S, "animationFrameCount", AnimationFrameCount);
    QV_VALUE(activeSprite, S, "animationFrameCountX", AnimationFrameCountX);
    // The trail's set is smaller: it has no animationPlayOnce and no
    // animationRandomizedStartFrame, so neither command is active for a trail.
    QV_VALUE(activeTrail, T, "animationEnable", AnimationEnable);
    QV_VALUE(activeTrail, T, "animationSpeed", AnimationSpeed);
    QV_VALUE(activeTrail, T, "animationFrameWidth", AnimationFrameWidth);
    QV_VALUE(activeTrail, T, "animationFrameHeight", AnimationFrameHeight);
    QV_METHOD(activeTrail, T, "setAnimationFrameWidthRelative", AnimationFrameWidthRelative);
    QV_METHOD(activeTrail, T, "setAnimationFrameHeightRelative", AnimationFrameHeightRelative);
    QV_VALUE(activeTrail, T, "animationFrameCount", AnimationFrameCount);
    QV_VALUE(activeTrail, T, "animationFrameCountX", AnimationFrameCountX);
    QV_VALUE(activeNonScreenAligned, N, "animationEnable", AnimationEnable);
    QV_VALUE(activeNonScreenAligned, N, "animationPlayOnce", AnimationPlayOnce);
    QV_VALUE(activeNonScreenAligned, N, "animationSpeed", AnimationSpeed);
    QV_VALUE(activeNonScreenAligned, N, "animationFrameWidth", AnimationFrameWidth);
    QV_VALUE(activeNonScreenAligned, N, "animationFrameHeight", AnimationFrameHeight);
    QV_METHOD(activeNonScreenAligned, N, "setAnimationFrameWidthRelative", AnimationFrameWidthRelative);
    QV_METHOD(activeNonScreenAligned, N, "setAnimationFrameHeightRelative", AnimationFrameHeightRelative);
    QV_VALUE(activeNonScreenAligned, N, "animationRandomizedStartFrame", AnimationRandomizedStartFrame);
    QV_VALUE(activeNonScreenAligned, N, "animationFrameCount", AnimationFrameCount);
    QV_VALUE(activeNonScreenAligned, N, "animationFrameCountX", AnimationFrameCountX);

    // Run 5: the particles' life, size and colour.
    b.object("ObjectTemplate", 2, kCategoryParticle);
    QV_VALUE(activeAny, PS, "timeToLive", TimeToLive);
    QV_VALUE(activeAny, PS, "randomTimeToLive", RandomTimeToLive);
    color<activeRendered, "color1", &R::getColor1, &R::setColor1>(b);
    color<activeRendered, "color2", &R::getColor2, &R::setColor2>(b);
    QV_VALUE(activeRendered, R, "colorBlendGraph", ColorBlendGraph);
    QV_VALUE(activeRendered, R, "randomIntensity", RandomIntensity);
    QV_VALUE(activeRendered, R, "lightMapIntensityOffset", LightMapIntensityOffset);
    QV_VALUE(activeRendered, R, "alphaCull", AlphaCull);
    QV_VALUE(activeRendered, R, "ParticleMaxSize", ParticleMaxSize);
    QV_VALUE(activeRendered, R, "randomSize", RandomSize);
    QV_VALUE(activeRendered, R, "sizeGraph", SizeGraph);
    // The accessors are declared on ParticleSystemBase, yet the command is registered by look-up,
    // here for the rendered systems and next for the emitter, each with its own activity test.
    QV_VALUE(activeRendered, R, "transparencyGraph", TransparencyGraph);
    QV_VALUE(activeSystemEmitter, E, "transparencyGraph", TransparencyGraph);
    QV_VALUE(activeTrail, T, "fadeInFactor", FadeInFactor);
    QV_VALUE(activeTrail, T, "fadeOutFactor", FadeOutFactor);
    QV_VALUE(activeTrail, T, "minTrailVelocity", MinTrailVelocity);
    QV_VALUE(activeSprite, S, "selfShadowIntensity", SelfShadowIntensity);
    QV_VALUE(activeNonScreenAligned, N, "selfShadowIntensity", SelfShadowIntensity);

    // Run 6: motion and collision; the rotations of each type.
    b.object("ObjectTemplate", 2, kCategoryPhysics);
    QV_VALUE(activeAny, PS, "alignRotationToSpeed", AlignRotationToSpeed);
    QV_VALUE(activeAny, PS, "rotationGraph", RotationGraph);
    QV_VALUE(activeAny, PS, "gravity", Gravity);
    QV_VALUE(activeAny, PS, "gravityGraph", GravityGraph);
    QV_VALUE(activeAny, PS, "airResistance", AirResistance);
    QV_VALUE(activeAny, PS, "airResistanceGraph", AirResistanceGraph);
    QV_VALUE(activeAny, PS, "windAffectionFactor", WindAffectionFactor);
    QV_VALUE(activeAny, PS, "collisionEnable", CollisionEnable);
    QV_VALUE(activeAny, PS, "collisionSpeedAlongNormal", CollisionSpeedAlongNormal);
    QV_VALUE(activeAny, PS, "collisionSpeedAlongPlane", CollisionSpeedAlongPlane);
    QV_VALUE(activeAny, PS, "forceToWaterSurface", ForceToWaterSurface);
    QV_VALUE(activeAny, PS, "waterSurfaceOffset", WaterSurfaceOffset);
    // Rotation is registered type by type: mesh, emitter, sprite and non-screen-aligned systems
    // have the three commands, trails have none. A further type needs its own three lines.
    QV_VALUE(activeMesh, M, "directionalScale", DirectionalScale);
    QV_VALUE(activeMesh, M, "randomRotation", RandomRotation);
    QV_VALUE(activeMesh, M, "randomRotationSpeed", RandomRotationSpeed);
    QV_VALUE(activeMesh, M, "rotationSpeed", RotationSpeed);
    QV_VALUE(activeSystemEmitter, E, "randomRotation", RandomRotation);
    QV_VALUE(activeSystemEmitter, E, "randomRotationSpeed", RandomRotationSpeed);
    QV_VALUE(activeSystemEmitter, E, "rotationSpeed", RotationSpeed);
    QV_VALUE(activeSystemEmitter, E, "speedFromParticle", SpeedFromParticle);
    QV_VALUE(activeSprite, S, "randomRotation", RandomRotation);
    QV_VALUE(activeSprite, S, "randomRotationSpeed", RandomRotationSpeed);
    QV_VALUE(activeSprite, S, "rotationSpeed", RotationSpeed);
    QV_VALUE(activeSprite, S, "pivotOffset", PivotOffset);
    QV_VALUE(activeNonScreenAligned, N, "randomRotation", RandomRotation);
    QV_VALUE(activeNonScreenAligned, N, "randomRotationSpeed", RandomRotationSpeed);
    QV_VALUE(activeNonScreenAligned, N, "rotationSpeed", RotationSpeed);
    QV_VALUE(activeNonScreenAligned, N, "pivotOffset", PivotOffset);
}

void addReaders(const io::ConsoleCommandBuilder& b)
{
    // These lines pass through Value as well. Reading a non-zero factor into a template without a
    // definition is therefore noted, and a later save of that template refuses.
    b.object("ObjectTemplate", 2, kCategoryDefault);
    QV_VALUE(activeRendered, RenderedParticleSystemBase, "lightAffectionFactor", LightAffectionFactor);
    QV_VALUE(activeSprite, SpriteParticleSystem, "windAgingFactor", WindAgingFactor);
    QV_VALUE(activeSprite, SpriteParticleSystem, "windSpeedAgeDistance", WindSpeedAgeDistance);
}

#undef QV_VALUE
#undef QV_METHOD

} // namespace particlesystemcommands

void addParticleSystemCommands(const io::ConsoleCommandBuilder& builder)
{
    particlesystemcommands::addCommands(builder);
}

// Registered apart from the commands: addCommands does not know these names, so a saved text that
// holds them needs this call too.
void addParticleSystemSaveLineReaders(const io::ConsoleCommandBuilder& builder)
{
    particlesystemcommands::addReaders(builder);
}

} // namespace world
