// Numbers that are not finite from files and from the contact pass: a
// collision mesh file carrying one is refused naming the field, a position
// that is not finite never reaches an object, and a contact or push-out
// that is not finite is dropped with one report.
#include "CollisionSceneSupport.h"
#include "FileTestSupport.h"
#include "Core/ByteStream.h"

#include <cmath>
#include <cstring>
#include <limits>

using math::Vec3;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A crate's collision mesh file (version 8, one level with its face tree).
std::string crateFile()
{
    physics::CollisionGeometries g = physicsscene::makeBoxMesh("crate", Vec3(0.5f, 0.5f, 0.5f), 0, 1);
    core::ByteWriter out;
    out.i32(0);
    out.i32(8);
    out.i32(1);
    if (g.empty() || !g[0]->save(out))
        return {};
    return out.data();
}

void putFloat(std::string& bytes, std::size_t at, float value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

bool read(const std::string& bytes, physics::CollisionGeometries& into)
{
    into.clear();
    into.push_back(std::make_unique<physics::CollisionMeshTemplate>("Objects/", "crate"));
    return physics::readCollisionMeshFile("crate.collisionMesh", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size(), into);
}

bool finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST(NonFiniteInput, CollisionMeshFilesWithANumberThatIsNotFiniteAreRefusedNamingTheField)
{
    const std::string good = crateFile();
    // The layout: header 12 bytes, sub-geometry and LOD counts, 12 faces,
    // 8 vertices from byte 124, their materials, the box from 236, the tree
    // flag at 260, the tree's bounds from 261, its node count at 285 and the
    // first node's plane at 289.
    ASSERT_GT(good.size(), 300u);
    ASSERT_EQ(good[260], '1');
    std::int32_t nodes = 0;
    std::memcpy(&nodes, good.data() + 285, 4);
    ASSERT_GT(nodes, 0);
    physics::CollisionGeometries g;
    ASSERT_TRUE(read(good, g));
    struct Case {
        std::size_t at;
        float value;
        const char* field;
    } cases[] = {
        {124, kInf, "vertex that is not a finite number"},
        {128 + 12 * 3, -kInf, "vertex that is not a finite number"},
        {124 + 12 * 7 + 8, kNaN, "vertex that is not a finite number"},
        {236, -kInf, "bounding box that is not a finite number"},
        {256, kNaN, "bounding box that is not a finite number"},
        {261, kNaN, "face tree bounds that are not a finite number"},
        {281, kInf, "face tree bounds that are not a finite number"},
        {289, kInf, "face tree plane that is not a finite number"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        putFloat(bad, c.at, c.value);
        iotest::LogCapture log;
        EXPECT_FALSE(read(bad, g)) << c.at;
        EXPECT_FALSE(g[0]->isLoaded()) << c.at;
        ASSERT_EQ(log.lines().size(), 1u) << c.at;
        EXPECT_NE(log.lines()[0].find("crate.collisionMesh is damaged (" + std::string(c.field) + ")"),
                  std::string::npos)
            << log.lines()[0];
    }
    // A finite but huge coordinate is a number: taken.
    std::string big = good;
    putFloat(big, 124, 3.0e38f);
    EXPECT_TRUE(read(big, g));
}

class NonFiniteContacts : public physicstest::CollisionScene {};

TEST_F(NonFiniteContacts, PositionsAndPushOutsThatAreNotFiniteAreDroppedWithOneReport)
{
    ASSERT_TRUE(scene->makeFlatTerrain(10.0f));
    world::IObject* crate = meshObject("crate", Vec3(3, 10.5f, 4), 50.0f);
    physics::PhysicsNode* node = nodeOf(crate);
    for (int i = 0; i < 10; ++i)
        scene->step();
    const Vec3 rest = crate->getAbsolutePosition();
    ASSERT_TRUE(finite(rest));
    for (const Vec3& p : {Vec3(kNaN, 1, 1), Vec3(1, kInf, 1), Vec3(1, 1, -kInf)}) {
        node->setPosition(p);
        EXPECT_EQ(crate->getAbsolutePosition(), rest);
    }
    core::flushRepeatedDebugMessages();
    int positionReports = 0;
    for (const std::string& r : reports)
        positionReports += r.find("position that is not a finite number was refused") != std::string::npos;
    EXPECT_EQ(positionReports, 1);

    // Contacts carrying numbers that are not finite (a depth, a normal, a
    // velocity) change nothing; the crate goes on resting.
    reports.clear();
    physics::ResponsePhysics* response = responseOf(crate);
    response->addContact(Vec3(0, -0.5f, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), -kInf, 0, 0);
    response->addContact(Vec3(0, -0.5f, 0), Vec3(0, -1, 0), Vec3(kNaN, 1, 0), -0.1f, 0, 0);
    response->addContact(Vec3(0, -0.5f, 0), Vec3(0, kInf, 0), Vec3(0, 1, 0), -0.1f, 0, 0);
    EXPECT_TRUE(response->getContacts().empty());
    response->applyContacts(node);
    for (int i = 0; i < 5; ++i)
        scene->step();
    EXPECT_TRUE(finite(crate->getAbsolutePosition()));
    EXPECT_NEAR(crate->getAbsolutePosition().y, rest.y, 0.05f);
    EXPECT_TRUE(finite(node->getVelocity()));
    core::flushRepeatedDebugMessages();
    int contactReports = 0;
    for (const std::string& r : reports)
        contactReports += r.find("A contact that is not a finite number was dropped") != std::string::npos;
    EXPECT_EQ(contactReports, 1);
}
