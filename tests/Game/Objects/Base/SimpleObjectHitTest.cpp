// A simple object struck by something: with armor on the object or an
// ancestor the game rules hear of the contact (unless the armor turns it
// away) and the armor learns the height of the strike; a projectile without
// armor reports its own hit; anything else reports nothing. No contact is
// refused.

#include "TemplateTestSupport.h"

#include "Game/Objects/Base/ObjectHitRules.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/CollisionHit.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"

#include <vector>

using namespace world;

namespace {

// An armor that writes down what it is asked and told, so that a test can check both. The accepts
// switch decides its answer. It belongs to the fixture, so its reference count is a plain number
// and reaching 0 deletes nothing.
class HitArmor final : public IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    // The cast comes before the conversion to void*, so the caller gets a pointer it can turn back
    // into IArmorComponent. Other ids give null.
    void* queryInterface(int id) override { return id == kExtArmor ? static_cast<IArmorComponent*>(this) : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    bool acceptsHit(int material, int otherMaterial, IObject* attacker) override
    {
        // The question is recorded before the answer is given, so a refused hit leaves an entry
        // too.
        asked.push_back({material, otherMaterial, attacker});
        return accepts;
    }
    void setHitHeight(float height) override { heights.push_back(height); }

    struct Asked {
        int material, otherMaterial;
        IObject* attacker;
    };
    // Starts at 1 for the fixture's own hold on it.
    int refs = 1;
    bool accepts = true;
    std::vector<Asked> asked;
    std::vector<float> heights;
};

// Keeps a copy of each report, with object and projectile hits in separate lists, so that a test
// can tell which of the two ways a contact took.
class RecordingHitRules final : public IObjectHitRules {
public:
    void onObjectHit(const ObjectHitReport& report) override { objectHits.push_back(report); }
    void onProjectileHit(const ObjectHitReport& report) override { projectileHits.push_back(report); }
    std::vector<ObjectHitReport> objectHits;
    std::vector<ObjectHitReport> projectileHits;
};

// A simple object that answers the projectile interface.
class HitProjectile final : public SimpleObject {
public:
    explicit HitProjectile(SimpleObjectTemplate* t) : SimpleObject(t) {}
    void* queryInterface(int id) override
    {
        // Answering this one id is what makes the object count as a projectile; other ids go on to
        // SimpleObject.
        return id == physics::kIdProjectile ? this : SimpleObject::queryInterface(id);
    }
};

// The objects are a hull at height 2, a part under it at height 3.5 and a separate striker. Tests
// put the armor on or leave it off, call strike() and read the two recorders.
class SimpleObjectHitTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because run() and make() work with the managers it sets up.
        TemplateFixture::SetUp();
        run("ObjectTemplate.create SimpleObject hull\nObjectTemplate.create SimpleObject part\n");
        hull = make("hull", nullptr, math::Vec3(0, 2, 0));
        // The two heights differ on purpose: the height the armor receives then shows which object
        // it was taken from.
        part = make("part", hull, math::Vec3(0, 3.5f, 0));
        striker = make("part", nullptr, math::Vec3(5, 0, 0));
        setObjectHitRules(&rules);
    }
    void TearDown() override
    {
        // The rules are withdrawn before the objects go, so nothing can report to them during
        // destruction.
        setObjectHitRules(nullptr);
        // Only the two roots are listed; the part hangs under the hull.
        for (IObject* o : {hull, striker})
            o->destroy(true);
        objects->update(0.0f, 0, 3);
        TemplateFixture::TearDown();
    }
    // The fixed vectors and the materials 3 and 4 are the values the tests look for in the
    // reports. All differ from each other, so a swapped argument would be noticed.
    bool strike(IObject* object, IObject* other)
    {
        return object->onHit(other, math::Vec3(0, 0, 9), math::Vec3(0, 0, -1), math::Vec3(0, 0.5f, 0), 3, 4, &hit,
                             nullptr);
    }

    // The face struck (a report holds it only while the contact is handled).
    const CollisionHit hit{1, 0, 7};
    RecordingHitRules rules;
    HitArmor armor;
    IObject* hull = nullptr;
    IObject* part = nullptr;
    IObject* striker = nullptr;
};

TEST_F(SimpleObjectHitTest, APartOfAnArmoredObjectReportsTheContactAndTheArmorLearnsItsHeight)
{
    hull->setExtension(kExtArmor, &armor);
    // A null striker stands for the terrain, which is no object. The contact must be reported just
    // the same, with a null attacker.
    for (IObject* other : {striker, static_cast<IObject*>(nullptr)}) {
        SCOPED_TRACE(other ? "an object" : "the terrain");
        // The recorders keep their entries from the first round, and the checks below expect
        // exactly one.
        rules.objectHits.clear();
        armor.asked.clear();
        armor.heights.clear();
        EXPECT_TRUE(strike(part, other)) << "never refused";
        // A hard stop, because the next lines read entry 0.
        ASSERT_EQ(armor.asked.size(), 1u);
        EXPECT_EQ(armor.asked[0].material, 3);
        EXPECT_EQ(armor.asked[0].otherMaterial, 4);
        // The armor sits on the hull while the part is struck, so the question has travelled up to
        // the ancestor.
        EXPECT_EQ(armor.asked[0].attacker, other);
        ASSERT_EQ(rules.objectHits.size(), 1u);
        const ObjectHitReport& r = rules.objectHits[0];
        EXPECT_EQ(r.object, part);
        EXPECT_EQ(r.attacker, other);
        EXPECT_EQ(r.velocity, math::Vec3(0, 0, 9));
        EXPECT_EQ(r.normal, math::Vec3(0, 0, -1));
        EXPECT_EQ(r.offset, math::Vec3(0, 0.5f, 0));
        EXPECT_EQ(r.material, 3);
        EXPECT_EQ(r.attackerMaterial, 4);
        // Reading through the pointer is possible here because the hit itself is a member of the
        // fixture.
        ASSERT_NE(r.hit, nullptr);
        EXPECT_EQ(r.hit->face, 7);
        // The strike carries an offset of 0.5 upwards, yet the height is 3.5 and not 4: it is the
        // part's own position.
        EXPECT_EQ(armor.heights, std::vector<float>{3.5f}) << "the struck part's height, not the hull's";
        EXPECT_TRUE(rules.projectileHits.empty());
    }
    hull->setExtension(kExtArmor, nullptr);
}

TEST_F(SimpleObjectHitTest, AnArmorThatTurnsTheHitAwayStillLearnsItsHeight)
{
    hull->setExtension(kExtArmor, &armor);
    armor.accepts = false;
    // The result stays true. The armor's refusal silences the report but does not refuse the
    // contact.
    EXPECT_TRUE(strike(hull, striker));
    EXPECT_TRUE(rules.objectHits.empty());
    // This time the hull itself is struck, hence its height of 2.
    EXPECT_EQ(armor.heights, std::vector<float>{2.0f});
    hull->setExtension(kExtArmor, nullptr);
}

TEST_F(SimpleObjectHitTest, WithoutArmorOnlyAProjectileReportsItsHit)
{
    // Neither the part nor the hull has armor here, and the part is no projectile.
    EXPECT_TRUE(strike(part, striker));
    EXPECT_TRUE(rules.objectHits.empty());
    EXPECT_TRUE(rules.projectileHits.empty());

    auto* t = static_cast<SimpleObjectTemplate*>(templates->findTemplate("part"));
    // Constructed directly, since the template would create a plain SimpleObject.
    IObject* projectile = new HitProjectile(t);
    projectile->setAbsolutePosition(math::Vec3(1, 1, 1));
    EXPECT_TRUE(strike(projectile, striker));
    ASSERT_EQ(rules.projectileHits.size(), 1u);
    EXPECT_EQ(rules.projectileHits[0].object, projectile);
    EXPECT_EQ(rules.projectileHits[0].attacker, striker);
    EXPECT_EQ(rules.projectileHits[0].material, 3);
    EXPECT_EQ(rules.projectileHits[0].attackerMaterial, 4);

    // An armored projectile is an armored object first.
    projectile->setExtension(kExtArmor, &armor);
    EXPECT_TRUE(strike(projectile, striker));
    // Still 1 from the strike before: with armor the contact went to the object list instead, and
    // was not reported twice.
    EXPECT_EQ(rules.projectileHits.size(), 1u);
    EXPECT_EQ(rules.objectHits.size(), 1u);
    projectile->setExtension(kExtArmor, nullptr);

    // Without registered rules nobody hears of anything.
    setObjectHitRules(nullptr);
    EXPECT_TRUE(strike(projectile, striker));
    // The armor is off again, so with rules registered this strike would have made the count 2.
    EXPECT_EQ(rules.projectileHits.size(), 1u);
    // The test made this object itself and TearDown() does not know of it.
    projectile->destroy(true);
}

} // namespace
