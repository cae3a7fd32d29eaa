// The wind manager and wind affectors: the global wind, the affectors that
// reach a point and what they add, blow times, and the WindAffector
// component filled and saved through the console.

#include "TemplateTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/WindAffector.h"
#include "Scene/Object/PortalManager.h"
#include "Scene/Object/WindManager.h"

#include <cmath>
#include <sstream>

using namespace world;

namespace {

class WindTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        wind = new WindManager();
        g_windManager = wind;
    }
    void TearDown() override
    {
        for (IObject* o : placed)
            o->destroy(true);
        objects->update(0.0f, 0, 3);
        g_windManager = nullptr;
        wind->release();
        TemplateFixture::TearDown();
    }

    // A template "name" with a wind affector set by the lines, and one
    // object of it at the position (turned by yaw degrees).
    IObject* place(const std::string& name, const std::string& lines, const math::Vec3& position, float yaw = 0.0f)
    {
        if (!templates->findTemplate(name))
            run("ObjectTemplate.create SimpleObject " + name + "\nObjectTemplate.createComponent WindAffector\n" +
                lines);
        IObject* o = templates->findTemplate(name)->createObject();
        math::Mat4 m;
        m.setRotationDegrees(yaw, 0.0f, 0.0f);
        m.setTranslation(position);
        o->setAbsoluteTransformation(m);
        o->initialize();
        placed.push_back(o);
        return o;
    }
    static WindAffector* affectorOf(IObject* o)
    {
        return static_cast<WindAffector*>(o->getExtension(kClassIdWindAffector, kClassIdWindAffector));
    }

    WindManager* wind = nullptr;
    std::vector<IObject*> placed;
};

TEST_F(WindTest, GlobalWindWithoutAffectors)
{
    math::Vec3 direction;
    float speed = -1.0f;
    wind->getWindAt(math::Vec3(1, 2, 3), direction, speed);
    EXPECT_EQ(direction, math::Vec3(0, 0, 1));
    EXPECT_EQ(speed, 0.0f) << "a speed of 0 is still the global speed";

    line("WindManager.globalWindSpeed 4");
    line("WindManager.globalWindDirection 0/0/2");
    EXPECT_EQ(run("WindManager.globalWindSpeed\nWindManager.globalWindDirection\n"), "4\n0/0/2\n");
    EXPECT_EQ(wind->getGlobalWind(), math::Vec3(0, 0, 8)) << "a direction that is not of unit length scales the wind";
    EXPECT_FLOAT_EQ(wind->getWindSpeedAt(math::Vec3(50, 0, 0)), 8.0f);
    wind->getWindAt(math::Vec3(), direction, speed);
    EXPECT_EQ(direction, math::Vec3(0, 0, 2));
    EXPECT_EQ(speed, 4.0f);
}

// Wind summed from affectors: a point source of speed 10 and falloff 5 at the
// origin, under a global wind of 1 along +z.
TEST_F(WindTest, PointAffectorsSummedWithTheGlobalWind)
{
    wind->setGlobalWindSpeed(1.0f);
    place("fan", "ObjectTemplate.windType point\nObjectTemplate.windSpeed 10\nObjectTemplate.windFalloff 5\n",
          math::Vec3());
    const struct {
        math::Vec3 point;
        math::Vec3 vector; // getWindVectorAt
        bool reached;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true},                          // the direction cannot be normalised: no push
        {{3, 0, 0}, {10 * (1 - 9.0f / 25), 0, 1}, true},       // strength (1 - 9/25) x 10 along +x
        {{0, 4.9f, 0}, {0, 10 * (1 - 24.01f / 25), 1}, true},   // just inside the falloff
        {{0, 5.1f, 0}, {0, 0, 1}, false},                       // just outside: the global wind alone
    };
    for (const auto& c : cases) {
        math::Vec3 v;
        wind->getWindVectorAt(v, c.point);
        EXPECT_NEAR(v.x, c.vector.x, 1e-4f) << c.point.x << "/" << c.point.y;
        EXPECT_NEAR(v.y, c.vector.y, 1e-4f) << c.point.x << "/" << c.point.y;
        EXPECT_NEAR(v.z, c.vector.z, 1e-4f) << c.point.x << "/" << c.point.y;
        EXPECT_EQ(wind->findWindAffectors(c.point, 0.0f).size(), c.reached ? 1u : 0u);
    }
    math::Vec3 direction;
    float speed = 0.0f;
    wind->getWindAt(math::Vec3(3, 0, 0), direction, speed);
    EXPECT_NEAR(speed, std::sqrt(6.4f * 6.4f + 1.0f), 1e-4f);
    EXPECT_NEAR(direction.length(), 1.0f, 1e-5f);

    // A second source mirrored at 6/0/0 cancels the first at 3/0/0: the
    // global wind holds there.
    place("fan", "", math::Vec3(6, 0, 0));
    wind->getWindAt(math::Vec3(3, 0, 0), direction, speed);
    EXPECT_EQ(direction, math::Vec3(0, 0, 1));
    EXPECT_EQ(speed, 1.0f);

    // An inactive affector adds nothing, however close.
    affectorOf(placed[0])->setActive(false);
    affectorOf(placed[1])->setActive(false);
    math::Vec3 v;
    wind->getWindVectorAt(v, math::Vec3(1, 0, 0));
    EXPECT_EQ(v, math::Vec3(0, 0, 1));
}

// Directional and radial jets: the direction turns with the object; a radial
// jet reaches along its axis, fades toward its radial falloff and blows
// harder behind its source.
TEST_F(WindTest, DirectionalRadialAndTurbulence)
{
    IObject* blower = place("blower",
                            "ObjectTemplate.windType Directional\nObjectTemplate.windDirection 0/0/1\n"
                            "ObjectTemplate.windSpeed 2\nObjectTemplate.windFalloff 10\n",
                            math::Vec3(), 90.0f);
    math::Vec3 turned;
    blower->getAbsoluteTransformation().rotateVector(math::Vec3(0, 0, 1), turned);
    const math::Vec3 v = affectorOf(blower)->getWindVector(math::Vec3(0, 0, 5));
    EXPECT_NEAR((v - turned * (2.0f * 0.75f)).length(), 0.0f, 1e-5f) << "turned with the object, (1 - 25/100) x 2";
    blower->destroy(true);
    placed.clear();

    IObject* jet = place("jet",
                         "ObjectTemplate.windType RadialDir\nObjectTemplate.windDirection 1/0/0\n"
                         "ObjectTemplate.windSpeed 10\nObjectTemplate.windFalloff 8\n"
                         "ObjectTemplate.windRadialFalloff 2\n",
                         math::Vec3());
    WindAffector* a = affectorOf(jet);
    const struct {
        math::Vec3 point;
        float strength;
    } cases[] = {
        {{4, 0, 0}, 5.0f},     // on the axis, half way: (1 - 4/8) x 10
        {{4, 1, 0}, 5.0f},     // off the axis, inside the radial falloff
        {{4, 2, 0}, 0.0f},     // at the radial falloff
        {{-4, 0, 0}, 15.0f},   // behind the source: above the speed
        {{9, 0, 0}, 0.0f},     // past the falloff along the axis
    };
    for (const auto& c : cases) {
        math::Vec3 d;
        float s = -1.0f;
        a->computeWind(c.point, d, s);
        EXPECT_NEAR(s, c.strength, 1e-5f) << c.point.x << "/" << c.point.y;
    }
    math::Vec3 d;
    float s = 0.0f;
    a->computeWind(math::Vec3(4, 1, 0), d, s);
    // k = min(1/4 + 0.2, 1) = 0.45: 0.45 x (0,1,0) + 0.55 x (1,0,0).
    EXPECT_NEAR(d.x, 0.55f, 1e-5f);
    EXPECT_NEAR(d.y, 0.45f, 1e-5f);

    // Falloffs of 0 reach nothing and divide by nothing.
    line("ObjectTemplate.windFalloff 0");
    line("ObjectTemplate.windRadialFalloff 0");
    a->computeWind(math::Vec3(0, 0, 0), d, s);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(a->getWindVector(math::Vec3(1, 0, 0)), math::Vec3());

    line("ObjectTemplate.windType TurbulenceField");
    line("ObjectTemplate.windSpeed 10");
    line("ObjectTemplate.windFalloff 8");
    d = math::Vec3(7, 7, 7);
    s = 3.0f;
    a->computeWind(math::Vec3(1, 0, 0), d, s);
    EXPECT_EQ(d, math::Vec3(7, 7, 7)) << "a turbulence field writes neither output";
    EXPECT_EQ(s, 3.0f);
    EXPECT_EQ(a->getWindVector(math::Vec3(1, 0, 0)), math::Vec3());
}

TEST_F(WindTest, BlowTimeRegistrationAndObjectLife)
{
    IObject* gust = place("gust", "ObjectTemplate.windBlowTime 2.5\n", math::Vec3());
    WindAffector* a = affectorOf(gust);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getObject(), gust);
    EXPECT_EQ(wind->getWindAffectors().count(a), 1u);
    wind->update(1.0f);
    wind->update(1.0f);
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(wind->getWindAffectors().count(a), 1u) << "2 s of 2.5 have passed";
    wind->update(0.5f);
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(wind->getWindAffectors().count(a), 0u) << "unregistered in the update that reached 2.5 s";

    // A blow time of 0 or less never runs out; stopping the object
    // unregisters its affector.
    IObject* steady = place("steady", "ObjectTemplate.windBlowTime 0\n", math::Vec3());
    for (int i = 0; i < 10; ++i)
        wind->update(100.0f);
    EXPECT_EQ(wind->getWindAffectors().count(affectorOf(steady)), 1u);
    steady->destroy(true);
    EXPECT_TRUE(wind->getWindAffectors().empty());
}

TEST_F(WindTest, ComponentPropertiesAndSavedLines)
{
    EXPECT_EQ(line("ObjectTemplate.windSpeed"), "Unknown object or method!") << "no active template";
    run("ObjectTemplate.create SimpleObject vent\n");
    EXPECT_EQ(line("ObjectTemplate.windSpeed 3"), "Unknown object or method!") << "no wind component";
    run("ObjectTemplate.createComponent WindAffector\n"
        "ObjectTemplate.windType point\n"
        "ObjectTemplate.windType Sun\n"
        "ObjectTemplate.windSpeed 3\n"
        "ObjectTemplate.windIsDynamic 0\n"
        "ObjectTemplate.windDirection 1/2/3\n");
    EXPECT_EQ(run("ObjectTemplate.windType\nObjectTemplate.windSpeed\nObjectTemplate.windFalloff\n"
                  "ObjectTemplate.windBlowTime\n"),
              "point\n3\n10\n-1\n")
        << "the type keeps the text as given; unknown text changes nothing";

    auto* component = static_cast<WindAffectorComponent*>(
        templates->findTemplate("vent")->getComponent(kFamilyIdWindAffector));
    ASSERT_NE(component, nullptr);
    std::ostringstream saved;
    ASSERT_TRUE(static_cast<IConsoleSaveable*>(component->queryInterface(kIdConsoleSaveable))->save(saved));
    EXPECT_EQ(saved.str(), "ObjectTemplate.windType Point\n"
                           "ObjectTemplate.windIsDynamic 0\n"
                           "ObjectTemplate.windDirection 1/2/3\n"
                           "ObjectTemplate.windSpeed 3\n"
                           "ObjectTemplate.windBlowTime -1\n"
                           "ObjectTemplate.windFalloff 10\n"
                           "ObjectTemplate.windRadialFalloff 1\n");
    EXPECT_EQ(line("ObjectTemplate.create WindAffector w"), "0000000000000000") << "components have no type name";
}

} // namespace

namespace {

// The wind and portal managers' class and singleton records.
TEST_F(WindTest, ManagerClassesAndSingletons)
{
    auto* made = static_cast<IWindManager*>(
        classes->createObjectByName("vosk.zum.world.WindManager.Standard", kIdWindManager));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getGlobalWindDirection(), math::Vec3(0, 0, 1));
    made->release();
    EXPECT_EQ(classes->createObjectByName("vosk.zum.world.WindManager.Standard", kIdObjectManager), nullptr);
    auto* portal = static_cast<PortalManager*>(classes->createObject(kClassIdPortalManager, kIdPortalManager));
    ASSERT_NE(portal, nullptr);
    portal->release();

    std::vector<core::SingletonInfo> scene, portalSingletons;
    modules[0]->registerSingletons(scene);
    modules[2]->registerSingletons(portalSingletons);
    ASSERT_EQ(scene.size(), 4u);
    EXPECT_EQ(scene[0].name, "PlayerManager");
    EXPECT_EQ(scene[0].pptr, reinterpret_cast<void**>(&g_playerManager));
    EXPECT_EQ(scene[0].classId, kClassIdPlayerManager);
    EXPECT_EQ(scene[3].name, "WindManager");
    EXPECT_EQ(scene[3].pptr, reinterpret_cast<void**>(&g_windManager));
    EXPECT_EQ(scene[3].interfaceId, kIdWindManager);
    EXPECT_EQ(scene[3].classId, kClassIdWindManager);
    EXPECT_EQ(scene[3].flags, core::SRFLateCreation);
    ASSERT_EQ(portalSingletons.size(), 1u);
    EXPECT_EQ(portalSingletons[0].name, "PortalManager");
    EXPECT_EQ(portalSingletons[0].pptr, reinterpret_cast<void**>(&g_portalManager));
    EXPECT_EQ(portalSingletons[0].interfaceId, kIdPortalManager);
    EXPECT_EQ(portalSingletons[0].classId, kClassIdPortalManager);
}

} // namespace
