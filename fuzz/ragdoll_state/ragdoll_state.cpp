// Ragdoll network states as a receiving ragdoll reads them. The first byte
// chooses which bones the receiver networks and whether its first particle
// is one of them; the rest is the received data, read state after state
// (with a short simulation between them) until it runs out or fails.

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Core/Math/Matrix.h"
#include "IO/Network/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    using namespace anim;
    const RagDollSettings& settings = RagDollSettings::get();
    const int savedMask = *settings.netBoneEnable;
    *settings.netBoneEnable = data[0] & 15;

    RagDollDefinition definition;
    std::string error;
    const int firstBone = (data[0] & 16) ? 1 : 3;
    for (int bone : {firstBone, 6, 15, 31, 2, 4})
        definition.addParticle(bone, 1.0f, error);
    definition.distanceConstraints.push_back({0, 1, 0.3f});
    definition.distanceConstraints.push_back({1, 3, 0.5f});
    definition.distanceConstraints.push_back({1, 4, 0.4f});
    RagDoll ragdoll(definition, nullptr);
    ragdoll.initFromSkeleton(math::Mat4::identity(), math::Vec3());
    if (data[0] & 32)
        ragdoll.setLinked(true);

    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(data + 1, static_cast<std::uint32_t>(size - 1));
    stream.setMode(net::BitStream::kModeRead);
    for (int i = 0; i < 64 && !stream.hasError() && stream.getReadPosition() < stream.getLength(); ++i) {
        if (data[0] & 64)
            RagDoll::skipNetState(stream);
        else
            ragdoll.readNetState(stream);
        ragdoll.update(0.02f);
    }
    *settings.netBoneEnable = savedMask;
    return 0;
}
