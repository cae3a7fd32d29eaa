// The ObjectTemplate console commands of the template manager and of every
// template: creation, selection, listing, deletion and saving of templates,
// the template flags, the networkable information name and the cull radius
// scale. The property commands of each template kind are declared with that
// kind.

#include "Core/StringUtils.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/ConsoleFlagProperty.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldConsoleValues.h"
#include "Scene/Object/WorldServices.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace world {

namespace {

// Null until setTemplateSaveFunction is called. While it is null, canSaveTemplates answers false
// and saveTemplate fails without writing.
TemplateSaveFunction g_templateSave = nullptr;

// Null covers both cases, no manager and no selection, so callers need one test. The flag
// accessors below take this function rather than a template, which ties them to the selection and
// not to one object.
IObjectTemplate* activeTemplate()
{
    return g_objectTemplateManager ? g_objectTemplateManager->getActiveTemplate() : nullptr;
}

bool hasTemplateManager()
{
    return g_objectTemplateManager != nullptr;
}

bool hasActiveTemplate()
{
    return activeTemplate() != nullptr;
}

// The active template when it is an object template: the target of the
// values every template has.
IObjectTemplate* activeObjectTemplate()
{
    return getActiveTemplate(kClassIdObjectTemplate);
}

// --- the template manager ------------------------------------------------------------

// The binary template file is not part of this program: both commands
// accept the name and do nothing.
void writeBinary(const std::string&) {}
void readBinary(const std::string&) {}

std::string activeTemplateName()
{
    IObjectTemplate* t = activeTemplate();
    return t ? t->getName() : std::string();
}

// Creating also selects: the property lines that follow a create in a script act on the new
// template.
TemplatePointer createTemplate(const std::string& typeName, const std::string& name)
{
    TemplatePointer result;
    if (!g_objectTemplateManager)
        return result;
    result.objectTemplate = g_objectTemplateManager->createTemplate(typeName, name);
    // Runs even when the creation returned null; deleteTemplate passes the same null to end a
    // selection.
    g_objectTemplateManager->setActiveTemplate(result.objectTemplate);
    return result;
}

std::string listTemplateClasses()
{
    std::string text;
    if (!g_objectTemplateManager)
        return text;
    std::vector<std::pair<int, std::string>> classes;
    g_objectTemplateManager->listTemplateClasses(classes);
    for (const auto& entry : classes) {
        text += entry.second;
        text += '\n';
    }
    return text;
}

// --- flags -------------------------------------------------------------------------------

template <std::uint32_t Flag>
constexpr auto getTemplateFlag = &getConsoleFlag<IObjectTemplate, &activeTemplate, Flag>;
// Each use is the address of an ordinary function with the flag and the lookup fixed at compile
// time, so a registration carries no state of its own.
template <std::uint32_t Flag>
constexpr auto setTemplateFlag = &setConsoleFlag<IObjectTemplate, &activeTemplate, Flag>;

// No pre-cache setting exists behind this flag: it always reads false.
bool getPreCacheObject()
{
    return false;
}
void setPreCacheObject(bool) {}

bool getForcePreCacheObject()
{
    IObjectTemplate* t = activeTemplate();
    return t && t->getForcePreCacheObject();
}

void setForcePreCacheObject(bool value)
{
    if (IObjectTemplate* t = activeTemplate())
        t->setForcePreCacheObject(value);
}

// --- selection, deletion, listing, saving ---------------------------------------

TemplateProxy getActiveTemplateProxy()
{
    // Marked as given, so that a null in it means no template and not an argument left out.
    return TemplateProxy{activeTemplate(), true};
}

void setActiveTemplateProxy(TemplateProxy proxy)
{
    if (g_objectTemplateManager)
        g_objectTemplateManager->setActiveTemplate(proxy.objectTemplate);
}

// The first argument is ignored. ObjectTemplate::saveConsoleLines writes the type name there,
// before the template name, and the template is selected through the second argument alone.
void activeSafe(const std::string&, TemplateProxy proxy)
{
    setActiveTemplateProxy(proxy);
}

// Only an argument left out falls back to the active template. One that was given but matched no
// template stays null, so a mistyped name cannot make delete or save act on the current selection.
IObjectTemplate* templateOrActive(const TemplateProxy& proxy)
{
    return proxy.given ? proxy.objectTemplate : activeTemplate();
}

// Removes the placed objects first and the template last, because the search for the objects
// compares their template pointers with t. Without a world game or an object manager the object
// step is skipped and the template is still deleted.
void deleteTemplate(TemplateProxy proxy)
{
    IObjectTemplate* t = templateOrActive(proxy);
    if (!t || !g_objectTemplateManager)
        return;
    IWorldGame* game = getWorldGame();
    if (game && g_objectManager) {
        // Collected first: destroying may change the map.
        std::vector<IObject*> placed;
        for (const auto& entry : g_objectManager->getRootGridObjects())
            if (entry.second->getTemplate() == t)
                placed.push_back(entry.second);
        for (IObject* object : placed)
            if (!game->destroyObject(object))
                break;
    }
    // Compared before the delete, while t still refers to a live template. Only a selection that
    // was itself deleted is cleared below; any other stays.
    const bool wasActive = activeTemplate() == t;
    g_objectTemplateManager->deleteTemplate(t);
    if (wasActive)
        g_objectTemplateManager->setActiveTemplate(nullptr);
}

std::string listTemplates(const std::string& prefix)
{
    std::string text;
    if (!g_objectTemplateManager)
        return text;
    for (IObjectTemplate* t : g_objectTemplateManager->getTemplates()) {
        const std::string& name = t->getName();
        // The length test comes first, so a name shorter than the prefix is turned down: "Tan" (3)
        // fails against "tank" (4), while "TankHull" passes, as case is ignored.
        if (name.size() >= prefix.size() && core::compareNoCaseN(name, prefix, prefix.size()) == 0) {
            text += name;
            text += '\n';
        }
    }
    return text;
}

bool canSaveTemplates()
{
    return g_templateSave != nullptr;
}

// False stands for three cases: no template, no save function, or a save function that failed. The
// checks run left to right, so the function pointer is tested before it is called.
bool saveTemplate(TemplateProxy proxy)
{
    IObjectTemplate* t = templateOrActive(proxy);
    return t && g_templateSave && g_templateSave(t, "object/");
}

} // namespace

void setTemplateSaveFunction(TemplateSaveFunction save)
{
    g_templateSave = save;
}

void addTemplateManagerCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectTemplate", 2, 0);
    b.method("writeBinary", &writeBinary).activeWhen(&hasTemplateManager);
    b.method("readBinary", &readBinary).activeWhen(&hasTemplateManager);
    b.readOnlyProperty("name", &activeTemplateName).activeWhen(&hasActiveTemplate);
    // create and listTemplateClasses have no activeWhen test, unlike the lines above, which is why
    // their handlers check the manager themselves.
    b.method("create", &createTemplate).dynamic(false).objectNameAsPassed();
    b.method("listTemplateClasses", &listTemplateClasses).dynamic(false).objectNameAsPassed();
}

// The getter and the setter of a line must name the same flag; a mismatch would still compile.
// ObjectTemplate::saveConsoleLines spells these property names out itself, so a renamed property
// has to be changed there too.
void addTemplateFlagCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectTemplate", 2, 11);
    b.property("saveInSeparateFile", getTemplateFlag<TFSaveInSeparateFile>, setTemplateFlag<TFSaveInSeparateFile>)
        .activeWhen(&hasActiveTemplate);
    b.property("createNotInGrid", getTemplateFlag<TFCreateNotInGrid>, setTemplateFlag<TFCreateNotInGrid>)
        .activeWhen(&hasActiveTemplate);
    b.property("createInvisible", getTemplateFlag<TFCreateInvisible>, setTemplateFlag<TFCreateInvisible>)
        .activeWhen(&hasActiveTemplate);
    b.property("createVisibleInEditor", getTemplateFlag<TFCreateVisibleInEditor>,
               setTemplateFlag<TFCreateVisibleInEditor>)
        .activeWhen(&hasActiveTemplate);
    b.property("isNotSaveable", getTemplateFlag<TFIsNotSaveable>, setTemplateFlag<TFIsNotSaveable>)
        .activeWhen(&hasActiveTemplate);
    // The base text writer has no line for this flag, so its value is not carried into a saved
    // template.
    b.property("templateHasBeenUsed", getTemplateFlag<TFTemplateHasBeenUsed>, setTemplateFlag<TFTemplateHasBeenUsed>)
        .activeWhen(&hasActiveTemplate);
    b.property("createdInEditor", getTemplateFlag<TFCreatedInEditor>, setTemplateFlag<TFCreatedInEditor>)
        .activeWhen(&hasActiveTemplate);
    b.property("isDestructable", getTemplateFlag<TFIsDestructable>, setTemplateFlag<TFIsDestructable>)
        .activeWhen(&hasActiveTemplate);
    b.property("castsDynamicShadow", getTemplateFlag<TFCastsDynamicShadow>, setTemplateFlag<TFCastsDynamicShadow>)
        .activeWhen(&hasActiveTemplate);
    b.property("hasRelativeOffset", getTemplateFlag<TFHasRelativeOffset>, setTemplateFlag<TFHasRelativeOffset>)
        .activeWhen(&hasActiveTemplate);
    b.property("preCacheObject", &getPreCacheObject, &setPreCacheObject).activeWhen(&hasActiveTemplate);
    b.property("forcePreCacheObject", &getForcePreCacheObject, &setForcePreCacheObject)
        .activeWhen(&hasActiveTemplate);
}

void addTemplateValueCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectTemplate", 2, 0);
    const auto any = b.on(&activeObjectTemplate);
    any.property("networkableInfo", &IObjectTemplate::getNetworkableInfo, &IObjectTemplate::setNetworkableInfo);
    any.property("cullRadiusScale", &IObjectTemplate::getCullRadiusScale, &IObjectTemplate::setCullRadiusScale);
}

void addTemplateEditCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectTemplate", 2, 0);
    b.property("active", &getActiveTemplateProxy, &setActiveTemplateProxy).dynamic(false).objectNameAsPassed();
    b.method("activeSafe", &activeSafe).objectNameAsPassed();
    // The left-out marker lets templateOrActive tell a missing argument from a name that matched
    // nothing.
    b.method("delete", &deleteTemplate).optional({kArgumentLeftOut}).objectNameAsPassed();
    b.method("list", &listTemplates).optional({""}).dynamic(false).objectNameAsPassed();
    b.method("save", &saveTemplate)
        .optional({kArgumentLeftOut})
        .dynamic(false)
        .activeWhen(&canSaveTemplates)
        .objectNameAsPassed();
}

} // namespace world
