#include "Scene/Object/TemplateCommands.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <cstdint>
#include <cstring>

QV_CONSOLE_TYPE_NAME(world::TemplateProxy, "world::IObjectTemplate_ptrproxy")
QV_CONSOLE_TYPE_NAME(world::TemplatePointer, "IObjectTemplate*")

namespace world {

namespace {

IObjectTemplate* loadTemplate(const void* cell)
{
    IObjectTemplate* t;
    std::memcpy(&t, cell, sizeof(t));
    return t;
}

bool readProxy(const io::ConsoleType&, std::string_view text, void* cell)
{
    IObjectTemplate* t = nullptr;
    const std::string_view word = io::consoleWord(text);
    if (g_objectTemplateManager && !word.empty())
        t = g_objectTemplateManager->findTemplate(std::string(word));
    std::memcpy(cell, &t, sizeof(t));
    return true;
}

void writeProxy(const io::ConsoleType&, const void* value, std::string& out)
{
    IObjectTemplate* t = loadTemplate(value);
    out += t ? t->getName() : std::string("NoObjectTemplate");
}

void writePointer(const io::ConsoleType&, const void* value, std::string& out)
{
    // The width of a 64-bit pointer; nothing parses it back.
    const auto bits = reinterpret_cast<std::uintptr_t>(loadTemplate(value));
    static const char kDigits[] = "0123456789ABCDEF";
    for (int shift = 60; shift >= 0; shift -= 4)
        out += kDigits[(bits >> shift) & 0xF];
}

bool readPointer(const io::ConsoleType&, std::string_view, void*)
{
    return false;
}

io::ConsoleType makeProxyType()
{
    io::ConsoleType t;
    t.name = "world::IObjectTemplate_ptrproxy";
    t.size = sizeof(TemplateProxy);
    t.read = &readProxy;
    t.write = &writeProxy;
    return t;
}

io::ConsoleType makePointerType()
{
    io::ConsoleType t;
    t.name = "IObjectTemplate*";
    t.size = sizeof(TemplatePointer);
    t.read = &readPointer;
    t.write = &writePointer;
    return t;
}

bool hasActiveTemplate()
{
    return g_objectTemplateManager && g_objectTemplateManager->getActiveTemplate();
}

std::string activeTemplateName()
{
    IObjectTemplate* t = g_objectTemplateManager ? g_objectTemplateManager->getActiveTemplate() : nullptr;
    return t ? t->getName() : std::string();
}

TemplatePointer createTemplate(const std::string& typeName, const std::string& name)
{
    TemplatePointer result;
    if (!g_objectTemplateManager)
        return result;
    result.objectTemplate = g_objectTemplateManager->createTemplate(typeName, name);
    g_objectTemplateManager->setActiveTemplate(result.objectTemplate);
    return result;
}

TemplateProxy getActive()
{
    TemplateProxy p;
    p.objectTemplate = g_objectTemplateManager ? g_objectTemplateManager->getActiveTemplate() : nullptr;
    return p;
}

void setActive(TemplateProxy proxy)
{
    if (g_objectTemplateManager)
        g_objectTemplateManager->setActiveTemplate(proxy.objectTemplate);
}

void activeSafe(const std::string&, TemplateProxy proxy)
{
    setActive(proxy);
}

void registerTemplateValueTypes()
{
    static const io::ConsoleType proxyType = makeProxyType();
    static const io::ConsoleType pointerType = makePointerType();
    if (!io::findConsoleType(proxyType.name))
        io::registerConsoleType(&proxyType);
    if (!io::findConsoleType(pointerType.name))
        io::registerConsoleType(&pointerType);
}

bool g_registrationsDone = false;

} // namespace

io::ConsoleMethodList& worldSceneCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

io::ConsoleMethodList& worldEditCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runWorldStartupRegistrations()
{
    if (g_registrationsDone)
        return;
    g_registrationsDone = true;
    registerTemplateValueTypes();

    // The template manager's commands of the world scene module.
    io::ConsoleCommandBuilder scene(worldSceneCommandList());
    scene.object("ObjectTemplate", 2, 0);
    scene.readOnlyProperty("name", &activeTemplateName).activeWhen(&hasActiveTemplate);
    scene.method("create", &createTemplate).dynamic(false).objectNameAsPassed();

    // Selection, of the world edit module.
    io::ConsoleCommandBuilder edit(worldEditCommandList());
    edit.object("ObjectTemplate", 2, 0);
    edit.property("active", &getActive, &setActive).dynamic(false).objectNameAsPassed();
    edit.method("activeSafe", &activeSafe).objectNameAsPassed();
}

} // namespace world
