// AI template script lines through the 89 commands of the AI templates,
// with the test library's recording AI settings. Each input line picks one
// command by its first byte and gives the rest as the argument text. After
// the lines every reading command reads back what was set, for the active
// AI template, plug-in of each kind, weapon template and kit template. What a
// user would see must hold: every number read back is finite, every
// enumeration answer is one of its names or nothing, and the templates made
// go again at the template reset.

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugInManager.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/KitTemplate.h"
#include "AI/AIInterface/Module/AIInterfaceModule.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "RecordingLibraryInterfaces.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct AITemplateFuzzWorld {
    AITemplateFuzzWorld()
    {
        core::g_classManager = new core::ClassManager();
        ai::AIInterfaceModule::runRegistrations();
        registry.registerMethods(ai::AIInterfaceModule::commandList());
        settings = new ai::test::RecordingAISettings(core::g_classManager, 16);
        manager = new ai::GameAIManager();
        manager->createGameInterfaces();
    }
    std::string answer(const std::string& line)
    {
        std::string output;
        console.execute(line + "\n", output, false, false, false, false, true);
        return output;
    }

    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    ai::test::RecordingAISettings* settings = nullptr;
    ai::GameAIManager* manager = nullptr;
};

AITemplateFuzzWorld& aiTemplateFuzzWorld()
{
    static AITemplateFuzzWorld* world = new AITemplateFuzzWorld();
    return *world;
}

void dropAITemplateFuzzLog(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                           const std::string&, void*)
{
}

bool isNumberType(const char* type)
{
    return std::strcmp(type, "float") == 0 || std::strcmp(type, "int") == 0 || std::strcmp(type, "u64") == 0 ||
           std::strcmp(type, "bool") == 0;
}

// The answer of an enumeration read is empty or the name of a value.
bool isEnumerationAnswer(const char* type, const std::string& text)
{
    if (text.empty())
        return true;
    int value = -1;
    if (std::strcmp(type, "SoldierPose") == 0)
        return ai::readSoldierPose(text, value);
    if (std::strcmp(type, "WeaponType") == 0)
        return ai::readWeaponType(text, value);
    if (std::strcmp(type, "KitType") == 0)
        return ai::readKitType(text, value) && value >= 0 && value < ai::kNoKit;
    if (std::strcmp(type, "io::PlayerInputMap") == 0 || std::strcmp(type, "zum::io::PlayerInputMap") == 0)
        return text.rfind("PI", 0) == 0;
    return true;
}

void checkNumber(const std::string& text, const char* what)
{
    if (text.empty())
        return;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
        fuzz::fail(what);
}

// Every reading command of the current targets, read back.
void readBack(AITemplateFuzzWorld& w)
{
    for (io::IConsoleMethod* m : ai::AIInterfaceModule::commandList()) {
        const bool reads = m->getKind() == io::CMKReadOnlyProperty || m->getKind() == io::CMKProperty ||
                           (m->getKind() == io::CMKMethod && m->getMaxArguments() == 0);
        if (!reads || !m->isActive())
            continue;
        const std::string text = w.answer(std::string(m->getObjectName()) + "." + m->getName());
        const char* type = m->getReturnType();
        if (isNumberType(type))
            checkNumber(text, "a number read back is not a finite number");
        else if (!isEnumerationAnswer(type, text))
            fuzz::fail("an enumeration read back is not one of its names");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    core::setDebugCallback(core::DLLog, &dropAITemplateFuzzLog, nullptr);
    aiTemplateFuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AITemplateFuzzWorld& w = aiTemplateFuzzWorld();
    const io::ConsoleMethodList& list = ai::AIInterfaceModule::commandList();
    for (const std::string& line : fuzz::splitLines(data, size)) {
        if (line.empty())
            continue;
        io::IConsoleMethod* m = list[static_cast<std::uint8_t>(line[0]) % list.size()];
        std::string command = std::string(m->getObjectName()) + "." + m->getName();
        if (line.size() > 1)
            command += " " + line.substr(1);
        w.answer(command);
        // Plug-ins of every kind get read back, each while it is active.
        if (std::strcmp(m->getName(), "create") == 0)
            readBack(w);
    }
    readBack(w);

    // The templates' own values, as the AI library reads them.
    if (ai::KitTemplateManager* kits = ai::KitTemplateManager::get()) {
        for (int kit = 0; kit < ai::IKitTemplateManager::kKitTypeCount; ++kit)
            if (ai::IKitTemplate* t = kits->getKitTemplate(kit)) {
                if (t->getKitType() != kit)
                    fuzz::fail("a kit template sits under another kit type");
                for (int i = 0; i < ai::IKitTemplate::kBattleStrengthCount; ++i)
                    if (!std::isfinite(t->getBattleStrengths()[i]))
                        fuzz::fail("a kit battle strength is not finite");
            }
        if (kits->getKitTemplate(ai::kNoKit))
            fuzz::fail("a kit template of no kit");
    }
    if (ai::AITemplatePlugInManager* plugIns = ai::AITemplatePlugInManager::get())
        if (auto* unit = dynamic_cast<ai::UnitPlugIn*>(plugIns->getActivePlugIn()))
            if (unit->battleStrength.size() != 8 || unit->strategicStrength.size() != 2)
                fuzz::fail("a unit's strength tables are not the settings' sizes");

    // Bounded: the reset leaves nothing behind.
    w.manager->resetTemplates();
    if (ai::AITemplateManager::get()->size() != 0 || ai::AITemplatePlugInManager::get()->size() != 0 ||
        ai::KitTemplateManager::get()->getKitTemplate(0) != nullptr)
        fuzz::fail("the template reset left templates behind");
    return 0;
}
