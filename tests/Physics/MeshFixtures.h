#pragma once
// The collision mesh files the tests read: written once per test process by
// make_collision_meshes.py into the work folder (see FileTestSupport.h).

#include "FileTestSupport.h"
#include "Physics/CollisionMeshFile.h"
#include "Physics/CollisionMeshTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace physics::test {

// The fixture folder relative to the work folder, ending in '/'.
inline const std::string& meshFixtures()
{
    static const std::string folder = [] {
        const std::string name = "collision-meshes";
        const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/Physics/make_collision_meshes.py";
        if (!iotest::run("/usr/bin/python3 '" + script + "' '" + iotest::workFolder() + "/" + name + "'"))
            ADD_FAILURE() << "could not write the collision mesh fixtures";
        return name + "/";
    }();
    return folder;
}

// The geometries of one mesh loaded through the file manager from folder.
inline CollisionGeometries loadMesh(const std::string& folder, const std::string& name, bool* taken = nullptr)
{
    CollisionGeometries geometries;
    geometries.push_back(std::make_unique<CollisionMeshTemplate>(folder, name));
    const bool ok = loadCollisionMeshFile(geometries);
    if (taken)
        *taken = ok;
    return geometries;
}

inline CollisionGeometries loadFixture(const std::string& name, bool* taken = nullptr)
{
    return loadMesh(meshFixtures() + "Meshes/", name, taken);
}

} // namespace physics::test
