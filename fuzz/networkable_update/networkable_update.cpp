// Feeds arbitrary updates to the receiving side of the networkables of game
// objects: a simple object with a point physics node, a rotational bundle
// whose yaw and pitch take input, and the owners with values of their own
// (OwnValuesFuzz.h): soldiers and an armed vehicle. Each record is read in
// turn, as updates arrive, then the object is placed for the frame after it.
//
// Input: a run of records {control (1 byte), length (1 byte), bytes}. The
// control byte picks the class (bit 0; with bit 6 the vehicle or, bit 0
// clear, a soldier, bit 7 the one with a ragdoll), full-state mode 3 (bit 1),
// a forced full update (bit 2) and the reference record of a control update
// (bit 3).
//
// Checked: positions and angles stay finite numbers; an update that is
// refused leaves the object where it was; received values stay within what
// their owners can hold.

#include "OwnValuesFuzz.h"

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/Object.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class UpdateFuzzObject final : public world::Object {
public:
    UpdateFuzzObject() : world::Object(nullptr) {}
};

bool updateFuzzFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool updateFuzzSame(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    net::NetworkableInfo* info = new net::NetworkableInfo();
    info->setPredictionMode(net::PMUsePhysics);

    auto* object = new UpdateFuzzObject();
    auto* node = new physics::PointPhysicsNode();
    node->attach(object);
    object->setExtension(world::kExtPhysicsNode, node);
    node->release();
    auto* simple = new game::SimpleObjectNetworkable();
    simple->attach(object);
    simple->setInfo(info);

    auto* bundleTemplate = new world::RotationalBundleTemplate();
    bundleTemplate->setInputToYaw(0);
    bundleTemplate->setInputToPitch(1);
    bundleTemplate->setRememberExcessInput(true);
    bundleTemplate->m_maxSpeed = math::Vec3(90.0f, 45.0f, 0.0f);
    auto* bundle = new world::RotationalBundle(bundleTemplate);
    auto* turning = new game::RotationalBundleNetworkable();
    turning->attach(bundle);
    turning->setInfo(info);

    OwnValuesEnds ownValues;
    game::ReferenceStateBuffer reference;
    float time = 0.0f;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t control = data[at];
        const std::size_t length = data[at + 1];
        at += 2;
        const std::size_t bytes = length < size - at ? length : size - at;
        net::BitStream stream(nullptr, 0);
        stream.setReadBuffer(data + at, static_cast<std::uint32_t>(bytes));
        stream.setMode(net::BitStream::kModeRead);
        at += bytes;
        time += 33.0f;
        const int mode = (control & 2) ? 3 : 2;
        const bool force = (control & 4) != 0;
        game::ReferenceStateBuffer* ref = nullptr;
        if (control & 8) {
            reference.clear();
            if (simple->saveReferenceState(reference) && turning->saveReferenceState(reference))
                ref = &reference;
        }
        if (control & 0x40) {
            if (control & 1)
                ownValues.feedVehicle(stream, time, force, mode);
            else
                ownValues.feedSoldier((control >> 7) & 1, stream, time, force, mode);
        } else if (control & 1) {
            const math::Vec3 before = bundle->getRotation();
            const bool read = turning->readUpdate(stream, time, force, ref, mode);
            if (!read && !updateFuzzSame(before, bundle->getRotation()))
                std::abort();
            turning->update(time + 100.0f);
            if (!updateFuzzFinite(bundle->getRotation()) || !updateFuzzFinite(bundle->getRotationSpeed()))
                std::abort();
        } else {
            if (ref)
                reference.rewind();
            const math::Vec3 before = object->getAbsolutePosition();
            const bool read = simple->readUpdate(stream, time, force, ref, mode);
            if (!read && !updateFuzzSame(before, object->getAbsolutePosition()))
                std::abort();
            simple->update(time + 100.0f);
            if (!updateFuzzFinite(object->getAbsolutePosition()) || !updateFuzzFinite(node->getVelocity()))
                std::abort();
        }
    }

    turning->release();
    bundle->release();
    bundleTemplate->release();
    simple->release();
    object->release();
    info->release();
    return 0;
}
