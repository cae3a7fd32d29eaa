#pragma once
// A bot of the plan fixture with the behaviours of the movement, avoidance
// and idle patterns: its own object (a soldier or a vehicle) with Mobile,
// Physical and ControlInfo parts, further objects the test places, the
// behaviours built through their builders, and the plan text a pattern
// builds, printed as the bot manager's plan dump prints it.

#include "AI/AIBotActionPlan/BAPCombiner.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/Main/InformationTypes.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <deque>
#include <memory>
#include <sstream>
#include <string>

namespace ai::test {

// An object with the parts the patterns read; a vehicle (ground, air or
// naval types) carries a seat.
struct PlacedObject {
    ScriptedAIObject object;
    ScriptedMobile mobile;
    ScriptedPhysical physical;
    ScriptedControlInfo control;
    ScriptedUnit unit;
    // A vehicle's seat: an object with parts is a vehicle.
    ScriptedAIObject seat;
    int handle = -1;
};

// Kept apart so that the objects outlive the bot and the AI's records.
struct PlacedObjects {
    std::deque<PlacedObject> m_objects;
};

class PatternFixture : private PlacedObjects, public PlanFixture {
public:
    PatternFixture() = default;
    ~PatternFixture()
    {
        if (bot) {
            BAPStatement* plan = bot->getCurrentPlan();
            bot->setCurrentPlan(nullptr);
            delete plan;
        }
    }

    // An object of the types at (x, y, z) for the side, moving with the
    // velocity; radius is its physical extent. Without Mobile information
    // when withMobile is false (an object that never moves).
    PlacedObject& place(std::uint32_t types, const math::Vec3& at, const math::Vec3& velocity = math::Vec3(),
                        float radius = 1.0f, int side = 1, bool withMobile = true)
    {
        m_objects.emplace_back();
        PlacedObject& o = m_objects.back();
        o.object.mobile = withMobile ? &o.mobile : nullptr;
        o.object.physical = &o.physical;
        o.object.controlInfo = &o.control;
        o.object.unit = &o.unit;
        // Of the infantry kind, whose polygons the test meshes carry.
        o.unit.equipment = 3;
        o.mobile.velocity = velocity;
        o.physical.radius = radius;
        o.object.place(at.x, at.y, at.z);
        o.object.objectId = static_cast<std::uint32_t>(m_objects.size() + 10);
        const std::uint32_t vehicles = informationTypeBit(ITGround) | informationTypeBit(ITAir) |
                                       informationTypeBit(ITHelicopter) | informationTypeBit(ITNaval);
        if (types & vehicles) {
            o.seat.carrier = &o.object;
            o.object.parts.push_back(&o.seat);
        }
        o.handle = withMobile ? record(o.object, types, side, {PITUnit, PITMobile, PITPhysical, PITControlInfo})
                              : record(o.object, types, side, {PITUnit, PITPhysical, PITControlInfo});
        return o;
    }
    // The bot's own object.
    PlacedObject& placeOwn(std::uint32_t types, const math::Vec3& at, const math::Vec3& velocity = math::Vec3(),
                           float radius = 1.0f)
    {
        PlacedObject& o = place(types, at, velocity, radius, 1);
        own(o.handle);
        return o;
    }

    // The behaviour a builder makes for the pattern name, reset for the bot;
    // null for a name the builder does not know.
    std::unique_ptr<Behaviour> build(const BehaviourBuilder& builder, const std::string& pattern, int index)
    {
        std::unique_ptr<Behaviour> made(builder.build(index, pattern, 0, nullptr, nullptr));
        if (made)
            made->resetFor(*bot);
        return made;
    }

    // Asks the behaviour for the bot's plan and makes it the running one.
    BAPStatement* plan(Behaviour& behaviour)
    {
        BAPStatement* p = behaviour.buildPlan(*bot);
        if (p != bot->getCurrentPlan()) {
            delete bot->getCurrentPlan();
            bot->setCurrentPlan(p);
        }
        return p;
    }

    // Deletes the running plan.
    void dropPlan()
    {
        BAPStatement* running = bot->getCurrentPlan();
        bot->setCurrentPlan(nullptr);
        delete running;
    }

    static std::string text(const BAPStatement* statement)
    {
        if (!statement)
            return "(no plan)";
        std::ostringstream out;
        printStatement(out, *statement);
        return out.str();
    }

    // The first statement of the class found in the plan, depth first
    // through combiners and wrappers; null for none.
    template <class T>
    static T* find(BAPStatement* statement)
    {
        if (!statement)
            return nullptr;
        if (auto* found = dynamic_cast<T*>(statement))
            return found;
        if (auto* wrapper = dynamic_cast<BAPInfoWrapper*>(statement))
            return find<T>(wrapper->getWrapped());
        if (auto* combiner = dynamic_cast<BAPCombiner*>(statement))
            for (BAPStatement* child : combiner->getChildren())
                if (T* found = find<T>(child))
                    return found;
        return nullptr;
    }

    static std::uint32_t bit(InformationType type) { return informationTypeBit(type); }
};

} // namespace ai::test
