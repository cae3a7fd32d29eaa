#pragma once
// A ground vehicle in a scene the test lays out by hand: its own body at the
// origin facing +z, the bodies around it, walls the ray query stops at
// (front, back and sides, measured from the ray's start) and the honks and
// engage calls the steering makes.

#include "AI/AIBotActionPlan/GroundPathAnalysis.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/Main/InformationTypes.h"

#include <cmath>
#include <limits>
#include <vector>

namespace ai::test {

class WallRays final : public GroundRayQuery {
public:
    bool cast(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit, int& kind) override
    {
        ++casts;
        if (fail)
            return false;
        const math::Vec3 d = to - from;
        const float length = d.length();
        const math::Vec3 u = length > 0.0f ? d / length : d;
        float wall = std::numeric_limits<float>::infinity();
        if (u.z > 0.5f)
            wall = front;
        else if (u.z < -0.5f)
            wall = back;
        else if (u.x > 0.5f)
            wall = right;
        else if (u.x < -0.5f)
            wall = left;
        if (wall >= length) {
            hit = to;
            kind = 4;
        } else {
            hit = from + u * wall;
            kind = 1;
        }
        return true;
    }
    float front = std::numeric_limits<float>::infinity();
    float back = std::numeric_limits<float>::infinity();
    float right = std::numeric_limits<float>::infinity();
    float left = std::numeric_limits<float>::infinity();
    bool fail = false;
    int casts = 0;
};

class RecordingActions final : public GroundActions {
public:
    void honkAt(const GroundBody& body) override { honks.push_back(body.handle); }
    void engage(int handle) override { engaged.push_back(handle); }
    std::vector<int> honks;
    std::vector<int> engaged;
};

struct GroundWorld {
    GroundWorld()
    {
        own.handle = 1;
        own.team = 1;
        own.hasPhysical = true;
        own.hasMobile = true;
        own.radius = 2.0f;
        own.length = 2.0f;
        mobile.maxSpeed = 20.0f;
        mobile.spaceNeededTweak = 1.3f;
        mobile.speedAtZeroSpace = 3.0f;
        mobile.backingSpeed = 7.0f;
    }
    // A body with Physical information on the ground at (x, z).
    GroundBody& add(int handle, float x, float z, float radius, float length)
    {
        GroundBody b;
        b.handle = handle;
        b.team = 2;
        b.position = math::Vec3(x, 0.0f, z);
        b.hasPhysical = true;
        b.radius = radius;
        b.length = length;
        bodies.push_back(b);
        return bodies.back();
    }
    GroundBody& addVehicle(int handle, float x, float z, const math::Vec3& velocity)
    {
        GroundBody& b = add(handle, x, z, 2.0f, 2.0f);
        b.hasMobile = true;
        b.velocity = velocity;
        b.speed = velocity.length();
        return b;
    }
    GroundBody& addSoldier(int handle, float x, float z)
    {
        GroundBody& b = add(handle, x, z, 0.5f, 0.5f);
        b.types = informationTypeBit(ITSoldier);
        b.hasMobile = true;
        return b;
    }
    void move(const math::Vec3& velocity)
    {
        own.velocity = velocity;
        own.speed = velocity.length();
    }
    const GroundScene& scene()
    {
        m_scene.own = own;
        m_scene.mobile = mobile;
        m_scene.nearby = bodies.data();
        m_scene.nearbyCount = bodies.size();
        m_scene.memory = &memory;
        m_scene.rays = &rays;
        m_scene.actions = &actions;
        m_scene.changeVehicleSeat = -1;
        return m_scene;
    }
    // One analysis towards the wanted direction (degrees clockwise from +z
    // towards +x) at the distance.
    GroundPathResult analyse(GroundVehicle vehicle, float degrees, float distance = 50.0f)
    {
        const float r = degrees * 0.017453293f;
        const math::Vec3 w(std::sin(r), 0.0f, std::cos(r));
        GroundPathResult result;
        analyseGroundPath(vehicle, scene(), w, distance, own.position + w * distance, result);
        return result;
    }

    GroundBody own;
    GroundMobileValues mobile;
    std::vector<GroundBody> bodies;
    GroundMemory memory;
    WallRays rays;
    RecordingActions actions;

private:
    GroundScene m_scene;
};

} // namespace ai::test
