// Stuck-projectile events as a client receives them, against a client
// world: two sticky grenades (network ids 700 and 702), a carrier (701)
// holding two rotational parts, the second turned and raised, and a plain
// object (703).
//
// Input: records. A record's first byte picks its kind: even, the next
// byte (1 to 64) is a length and that many bytes are the event's body on
// the wire, read as the receiver reads it; odd, the fields are chosen
// (ids from the world's or any, an index, twelve raw floats), written as the
// server writes them and read back. What must hold: a refused event leaves
// its fields and the world as they were; an accepted one naming neither
// grenade changes nothing; every object keeps a finite transformation; no
// object ends up among its own ancestors.

#include "Core/SimulationClock.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"
#include "support/FuzzSupport.h"
#include "support/TemplateFuzzWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int kStickyFuzzObjects = 6;
const int kStickyFuzzIds[] = {0, 700, 701, 702, 703, 650};

struct StickyFuzzSnapshot {
    world::IObject* parent[kStickyFuzzObjects] = {};
    math::Mat4 transform[kStickyFuzzObjects];
};

bool stickyFuzzSameMatrix(const math::Mat4& a, const math::Mat4& b)
{
    for (int i = 0; i < 16; ++i)
        if (!(a.m[i] == b.m[i]))
            return false;
    return true;
}

StickyFuzzSnapshot stickyFuzzTake(world::IObject* const* objects)
{
    StickyFuzzSnapshot s;
    for (int i = 0; i < kStickyFuzzObjects; ++i) {
        s.parent[i] = objects[i]->getParent();
        s.transform[i] = objects[i]->getAbsoluteTransformation();
    }
    return s;
}

bool stickyFuzzUnchanged(const StickyFuzzSnapshot& a, const StickyFuzzSnapshot& b)
{
    for (int i = 0; i < kStickyFuzzObjects; ++i)
        if (a.parent[i] != b.parent[i] || !stickyFuzzSameMatrix(a.transform[i], b.transform[i]))
            return false;
    return true;
}

void stickyFuzzCheckWorld(world::IObject* const* objects)
{
    for (int i = 0; i < kStickyFuzzObjects; ++i) {
        const math::Mat4 m = objects[i]->getAbsoluteTransformation();
        for (float v : m.m)
            if (!std::isfinite(v))
                fuzz::fail("an object's transformation is not finite");
        int depth = 0;
        for (world::IObject* up = objects[i]->getParent(); up; up = up->getParent())
            if (up == objects[i] || ++depth > kStickyFuzzObjects)
                fuzz::fail("an object is among its own ancestors");
    }
}

bool stickyFuzzDefaultFields(const game::StickyProjectileEvent& e)
{
    return e.projectileId == 0 && e.carrierId == 0 && e.indexInTree == 0 && e.attachmentPoint == 0 &&
           e.ownerIndex == 255 && stickyFuzzSameMatrix(e.transform, math::Mat4());
}

// Reads one record into the stream, after the type id.
void stickyFuzzRecord(fuzz::InputReader& in, net::BitStream& stream)
{
    stream.reset();
    if ((in.byte() & 1) == 0) {
        const std::vector<std::uint8_t> body = in.bytes(static_cast<std::size_t>(in.range(1, 64)));
        stream.setData(body.data(), static_cast<std::uint32_t>(body.size()));
        stream.setMode(net::BitStream::kModeRead);
        return;
    }
    const int pick = in.byte();
    const int projectile = kStickyFuzzIds[pick % 6] != 650 ? kStickyFuzzIds[pick % 6] : in.range(0, 0xFFFF);
    const int carrier = kStickyFuzzIds[(pick / 6) % 6];
    const int index = in.byte();
    math::Mat4 m;
    for (int row = 0; row < 4; ++row)
        m.setRow(row, math::Vec3(in.rawFloat(), in.rawFloat(), in.rawFloat()));
    auto* sent = new game::StickyProjectileEvent(projectile, carrier, index, 0, in.byte(), m);
    sent->write(stream);
    sent->release();
    stream.setMode(net::BitStream::kModeRead);
    stream.skipBits(static_cast<std::uint32_t>(game::NetworkEventRegistry::instance().getTypeIdBits()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::TemplateFuzzWorld& w = fuzzsupport::templateFuzzWorld();
    w.answer("ObjectTemplate.create GenericProjectile fuzz_sticky");
    w.answer("ObjectTemplate.createComponent StickyCollisionComp");
    w.answer("ObjectTemplate.create SimpleObject fuzz_carrier");
    w.answer("ObjectTemplate.create RotationalBundle fuzz_turret");
    w.answer("ObjectTemplate.create SimpleObject fuzz_crate");
    w.templates->setActiveTemplate(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::TemplateFuzzWorld& w = fuzzsupport::templateFuzzWorld();
    core::setTick(1);
    const char* names[kStickyFuzzObjects] = {"fuzz_sticky", "fuzz_sticky", "fuzz_carrier",
                                             "fuzz_turret", "fuzz_turret", "fuzz_crate"};
    world::IObject* objects[kStickyFuzzObjects] = {};
    for (int i = 0; i < kStickyFuzzObjects; ++i) {
        world::IObjectTemplate* t = w.templates->findTemplate(names[i]);
        objects[i] = t ? w.objects->createObject(t, 0, nullptr) : nullptr;
        if (!objects[i])
            fuzz::fail("the fixture world could not be made");
    }
    world::IObject* carrier = objects[2];
    carrier->setAbsolutePosition(math::Vec3(10.0f, 0.0f, 10.0f));
    carrier->addChild(objects[3]);
    carrier->addChild(objects[4]);
    math::Mat4 turned = math::Mat4::identity();
    turned.setRow(0, math::Vec3(0.8f, 0.0f, -0.6f));
    turned.setRow(2, math::Vec3(0.6f, 0.0f, 0.8f));
    turned.setRow(3, math::Vec3(0.0f, 2.0f, 0.0f));
    objects[4]->setTransformation(turned);

    game::NetworkManager network;
    game::g_networkManager = &network;
    const int ids[kStickyFuzzObjects] = {700, 702, 701, 0, 0, 703};
    for (int i = 0; i < kStickyFuzzObjects; ++i)
        if (ids[i] != 0 && network.registerObject(objects[i], static_cast<std::uint16_t>(ids[i])) != ids[i])
            fuzz::fail("the fixture ids could not be registered");

    fuzz::InputReader in(data, size);
    net::BitStream stream(512);
    while (!in.empty()) {
        stickyFuzzRecord(in, stream);
        const StickyFuzzSnapshot before = stickyFuzzTake(objects);
        auto* event = new game::StickyProjectileEvent();
        if (!event->read(stream)) {
            if (!stickyFuzzDefaultFields(*event))
                fuzz::fail("a refused event kept some of what it read");
            if (!stickyFuzzUnchanged(before, stickyFuzzTake(objects)))
                fuzz::fail("reading a refused event changed the world");
        } else {
            event->execute();
            if (event->projectileId != 700 && event->projectileId != 702 &&
                !stickyFuzzUnchanged(before, stickyFuzzTake(objects)))
                fuzz::fail("an event for no known projectile changed the world");
        }
        event->release();
        stickyFuzzCheckWorld(objects);
    }

    network.clear();
    game::g_networkManager = nullptr;
    for (int i = kStickyFuzzObjects - 1; i >= 0; --i)
        if (!objects[i]->isObjectDestroyed())
            w.objects->deleteObject(objects[i]);
    w.objects->processDestroyedObjects();
    return 0;
}
