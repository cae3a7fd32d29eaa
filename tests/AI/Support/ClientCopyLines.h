#pragma once
// Where a test client placed its copies of the server's objects, read back
// from the client's output: its "copy N at X Y Z" lines, N the object's
// network id.

#include "tests/Game/Main/AppTestSupport.h"

#include "Core/Math/Vector.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/WorldServices.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ai::test {

// The positions of the copy of the network id in the client's lines, in
// order.
inline std::vector<math::Vec3> copiesOf(const std::string& text, int networkId)
{
    const std::string format = "copy " + std::to_string(networkId) + " at %f %f %f";
    std::vector<math::Vec3> seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        math::Vec3 at;
        if (std::sscanf(line.c_str(), format.c_str(), &at.x, &at.y, &at.z) == 3)
            seen.push_back(at);
    }
    return seen;
}

// The client's copies of the server's object so far, from the client's
// output file, in order; empty when the object has no networkable or the
// client wrote no copy of it.
inline std::vector<math::Vec3> copiesSeen(const std::filesystem::path& clientOut, world::IObject* object)
{
    world::IWorldGame* game = world::getWorldGame();
    if (!game || !object || !object->getNetworkable())
        return {};
    return copiesOf(::game::test::readFile(clientOut), game->getNetworkId(object->getNetworkable()));
}

} // namespace ai::test
