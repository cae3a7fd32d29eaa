// The game server makes an object's networkable for the world: created by
// class id through the class manager, attached, given the info its template
// names and kept as the object's networkable extension; refused, with
// nothing left on the object, without an info manager, for an unknown
// class or an info that is not defined.

#include "Core/ClassManager.h"
#include "Game/Common/Networkable.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/GameServerSeams.h"
#include "Game/Objects/Networkables/NetworkablesModule.h"
#include "IO/Network/NetworkableInfo.h"

#include "../../Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

namespace {

class InfoNamingTemplate final : public worldtest::TestTemplate {
public:
    using worldtest::TestTemplate::TestTemplate;
    const std::string& getNetworkableInfo() override { return infoName; }
    std::string infoName;
};

TEST(NetworkableCreation, MadeByClassIdWithTheTemplatesInfoOrNotAtAll)
{
    core::ClassManager* savedClasses = core::g_classManager;
    auto* classes = new core::ClassManager();
    core::g_classManager = classes;
    auto* module = new game::NetworkablesModule();
    classes->registerServer(module);
    net::NetworkableInfoManager* savedInfos = net::g_networkableInfoManager;
    auto* infos = new net::NetworkableInfoManager();
    net::NetworkableInfo* info = infos->createNewInfo("CameraInfo", "");

    auto* server = new game::GameServer();
    game::GameServerWorldGame world(*server);
    auto* t = new InfoNamingTemplate("camera");
    auto* object = new worldtest::CountingObject(t);
    // Class, info name, info manager present, made.
    struct Row {
        int classId;
        const char* infoName;
        bool manager;
        bool made;
    };
    const Row rows[] = {
        {39002, "NoSuchInfo", true, false},
        {39999, "CameraInfo", true, false},
        {39002, "CameraInfo", false, false},
        {39002, "CameraInfo", true, true},
    };
    for (const Row& row : rows) {
        t->infoName = row.infoName;
        net::g_networkableInfoManager = row.manager ? infos : nullptr;
        EXPECT_EQ(world.createNetworkable(object, row.classId), row.made) << row.classId << " " << row.infoName;
        game::NetworkableBase* n = game::networkableOf(object);
        if (!row.made) {
            EXPECT_EQ(n, nullptr);
            continue;
        }
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getOwner(), object);
        EXPECT_EQ(n->info, info);
        // The object's extension holds the one reference.
        EXPECT_EQ(n->getRefCount(), 1);
    }
    object->setExtension(world::kExtNetworkable, nullptr);
    object->release();
    t->release();
    server->release();
    net::g_networkableInfoManager = savedInfos;
    infos->release();
    classes->unregisterServer(module);
    module->release();
    core::g_classManager = savedClasses;
    classes->release();
}

} // namespace
