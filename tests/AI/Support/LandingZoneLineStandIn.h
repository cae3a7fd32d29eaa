#pragma once
// The landing-zone creation line of the strategic areas file
// ("AILandingZone.createLandingZone name corner corner value direction"),
// for tests that run a saved file while the library's own landing-zone
// group is not in its command list: a command of that form over the
// landing zone manager, registered only when the console does not know the
// line already.

#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/Console/AIEnumerationTexts.h"
#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"

#include <cstdint>
#include <string>

namespace ai::test {
struct StandInZoneDirection {
    std::int32_t value = 4;
};
} // namespace ai::test

QV_CONSOLE_TYPE_NAME(ai::test::StandInZoneDirection, "LandingZoneDirection")

namespace ai::test {

class LandingZoneLineStandIn {
public:
    // answerWithoutArguments: what the console answers to the bare line
    // (a known command complains about the count; an unknown one is not
    // found).
    LandingZoneLineStandIn(io::ConsoleObjects& objects, const std::string& answerWithoutArguments)
        : m_objects(&objects)
    {
        if (answerWithoutArguments.find("Unknown object or method") == std::string::npos)
            return;
        io::ConsoleCommandBuilder builder(m_list);
        builder.object("AILandingZone", 2, 0);
        builder
            .method("createLandingZone",
                    [](const std::string& name, math::Vec2 a, math::Vec2 b, float value, StandInZoneDirection d) {
                        if (LandingZoneManager* zones = LandingZoneManager::getInstance())
                            zones->createLandingZone(name, a, b, value, static_cast<LandingZoneDirection>(d.value));
                    })
            .activeWhen([] { return LandingZoneManager::getInstance() != nullptr; });
        m_objects->registerMethods(m_list);
        m_registered = true;
    }
    ~LandingZoneLineStandIn()
    {
        if (m_registered)
            m_objects->unregisterMethods(m_list);
    }
    LandingZoneLineStandIn(const LandingZoneLineStandIn&) = delete;
    LandingZoneLineStandIn& operator=(const LandingZoneLineStandIn&) = delete;

private:
    io::ConsoleObjects* m_objects;
    io::ConsoleMethodList m_list;
    bool m_registered = false;
};

} // namespace ai::test
