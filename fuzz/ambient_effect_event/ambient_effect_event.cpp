// Effect events of ambient effect areas, as a client receives them, from
// arbitrary bits: each event read from the stream is executed against three
// areas of a level (one without a container, one with a bundle of effects
// three entries deep, one whose container is of no effect kind).
//
// Input: the bits of events, back to back (without their type id); every
// 16th event the oldest effect of each area is destroyed, so the limit is
// reached and left again.
//
// What must hold after every event: an effect starts exactly when its area
// exists, its offset is finite, the container's tree has the entry and the
// area has fewer than 11 live effects; a refused event leaves no object
// behind; every effect sits at a finite place; no area keeps more than 11.

#include "support/FuzzSupport.h"

#include "Game/Common/ObjectStateEvents.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "../../tests/Game/Common/NeutralGameClient.h"
#include "../../tests/Scene/Object/WorldTestObjects.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct AmbientFuzzWorld {
    AmbientFuzzWorld()
    {
        world::setWorldGame(&game);
        game.server = false;
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        registry.clear();
        // Each template has an id of its own, as the template manager gives.
        areaTemplate = new game::AmbientEffectAreaTemplate();
        areaTemplate->setTemplateId(1);
        areaTemplate->setNumNetworkedEffects(2);
        bundle = new worldtest::TestTemplate("effects", world::kClassIdBundleTemplate, 2);
        bundle->childCount = 2;
        plain = new worldtest::TestTemplate("plain", 38014, 3);
        for (int i = 0; i < 3; ++i)
            areas.push_back(static_cast<game::AmbientEffectArea*>(objects->createObject(areaTemplate, 0, nullptr)));
        areas[1]->setEffectContainer(objects->createObject(bundle, 0, nullptr));
        areas[2]->setEffectContainer(objects->createObject(plain, 0, nullptr));
        game::g_gameClient = &client;
    }
    ~AmbientFuzzWorld()
    {
        game::g_gameClient = nullptr;
        objects->shutdown();
        objects->release();
        world::g_objectManager = nullptr;
        areaTemplate->release();
        bundle->release();
        plain->release();
        world::setWorldGame(nullptr);
    }

    worldtest::TestGame game;
    gametest::NeutralGameClient client;
    world::ObjectManager* objects = nullptr;
    game::AmbientEffectAreaRegistry registry;
    game::AmbientEffectAreaTemplate* areaTemplate = nullptr;
    worldtest::TestTemplate* bundle = nullptr;
    worldtest::TestTemplate* plain = nullptr;
    std::vector<game::AmbientEffectArea*> areas;
};

int ambientFuzzChildren(world::IObject* object)
{
    int n = 0;
    for (world::IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        ++n;
    return n;
}

// The objects in the world, without the ones parked in the object cache
// for reuse.
std::size_t ambientFuzzObjectsInWorld(AmbientFuzzWorld& w)
{
    std::size_t n = 0;
    for (const auto& entry : w.objects->getRegisteredObjects())
        if (!(entry.second->getFlags() & world::OFIsLocatedInObjectCache) && !entry.second->isObjectDestroyed())
            ++n;
    return n;
}

void ambientFuzzClearEffects(AmbientFuzzWorld& w, bool oldestOnly)
{
    for (game::AmbientEffectArea* area : w.areas) {
        std::vector<world::IObject*> effects;
        for (world::IObject* c = area->getFirstChild(); c; c = c->getNextSibling())
            effects.push_back(c);
        for (world::IObject* e : effects) {
            e->destroy(true);
            if (oldestOnly)
                break;
        }
    }
    w.objects->processDestroyedObjects();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A world of its own for every input: what one input leaves (the object
    // cache among it) never reaches the next.
    AmbientFuzzWorld w;
    std::vector<std::uint8_t> bytes(data, data + size);
    net::BitStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream.setLength(static_cast<std::uint32_t>(bytes.size()) * 8);
    stream.setMode(net::BitStream::kModeRead);
    for (int count = 1; stream.getReadPosition() < stream.getLength(); ++count) {
        auto* event = new game::AmbientEffectAreaEvent();
        if (!event->read(stream)) {
            event->release();
            break;
        }
        const math::Vec3 p = event->position;
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        game::AmbientEffectArea* area =
            event->areaId < 3 ? w.areas[static_cast<std::size_t>(event->areaId)] : nullptr;
        const int before = area ? ambientFuzzChildren(area) : 0;
        const std::size_t objectsBefore = ambientFuzzObjectsInWorld(w);
        const bool expected = area == w.areas[1] && finite && event->kind < 3 && area->countLiveEffects() <= 10;
        event->execute();
        event->release();
        w.objects->processDestroyedObjects();
        const int after = area ? ambientFuzzChildren(area) : 0;
        if (after != before + (expected ? 1 : 0))
            fuzz::fail("an effect started against the rules, or a good one did not");
        if (!expected && ambientFuzzObjectsInWorld(w) > objectsBefore)
            fuzz::fail("a refused event left an object behind");
        for (game::AmbientEffectArea* a : w.areas) {
            if (a->countLiveEffects() > 11)
                fuzz::fail("an area keeps more than 11 effects");
            for (world::IObject* c = a->getFirstChild(); c; c = c->getNextSibling()) {
                const math::Vec3 at = c->getPosition();
                if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
                    fuzz::fail("an effect sits at a place that is not finite");
            }
        }
        if (count % 16 == 0)
            ambientFuzzClearEffects(w, true);
    }
    return 0;
}
