/*
 * Sets the contract for making, finding and deleting object templates through one shared instance,
 * g_objectTemplateManager. A template kind is known by a numeric class id paired with a type name,
 * and createTemplate accepts either. World objects then come from the template itself, through
 * IObjectTemplate::createObject.
 */
#pragma once
// The object template manager interface: the registry of template kinds and
// of every object template, the active template the console works on, and
// the deletion of templates after a level and at shutdown.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace world {

// Forward declarations are enough, since the interface only passes pointers to both.
class IObject;
class IObjectTemplate;

constexpr int kIdObjectTemplateManager = 50030;
constexpr int kClassIdObjectTemplateManager = 50031;
// Templates whose constructor sets flag 0x2000 are numbered from here.
constexpr int kHighTemplateIdBase = 16777216;

using TemplateList = std::list<IObjectTemplate*>;

class IObjectTemplateManager : public core::IRefCounted {
public:
    virtual void setMarkNewTemplates() = 0;
    virtual void registerTemplateType(int classId, const std::string& typeName) = 0;
    virtual void listTemplateClasses(std::vector<std::pair<int, std::string>>& out) = 0;
    virtual std::string getTemplateTypeName(int classId) = 0;
    virtual int getClassIdByTypeName(const std::string& typeName) = 0;
    // Ids are not positions in getTemplates: those in the high range start at 16777216.
    virtual IObjectTemplate* findTemplateById(int templateId) = 0;
    virtual IObjectTemplate* castTemplate(IObjectTemplate* objectTemplate, int classId) = 0;
    virtual IObjectTemplate* getTemplateOfObject(IObject* object, int classId) = 0;
    virtual IObjectTemplate* findTemplate(const std::string& name, int classId) = 0;
    virtual IObjectTemplate* findTemplate(const std::string& name) = 0;
    virtual bool addTemplateAlias(const std::string& name, const std::string& alias) = 0;
    virtual void deleteTemplates(bool markedOnly) = 0;
    virtual void deleteUnusedTemplates() = 0;
    // The object cache may still hold objects of the template;
    // IObjectManager::releaseCachedObjects lets them go.
    virtual void deleteTemplate(IObjectTemplate* objectTemplate) = 0;
    virtual void deleteTemplate(const std::string& name) = 0;
    virtual IObject* findObjectByTemplateClass(IObject* object, int classId, int value) = 0;
    virtual IObject* findObjectByInterface(IObject* object, int interfaceId, int value) = 0;
    virtual IObjectTemplate* getActiveTemplate() = 0;
    virtual void setActiveTemplate(IObjectTemplate* objectTemplate) = 0;
    // The manager itself calls postCreate once the template is named and numbered, so callers must
    // not repeat it.
    virtual IObjectTemplate* createTemplate(const std::string& typeName, const std::string& name) = 0;
    virtual IObjectTemplate* createTemplate(int classId, const std::string& name) = 0;
    // Returned by reference, so copy the list before a loop that creates or deletes templates.
    virtual const TemplateList& getTemplates() = 0;
    virtual bool setTemplateFileName(const std::string& templateName, const std::string& fileName) = 0;
    virtual std::string getTemplateFileName(const std::string& templateName) = 0;
    virtual void getUsedTemplates(std::vector<IObjectTemplate*>& out) = 0;
    virtual void preCacheTemplates() = 0;
    // An int argument narrows to eight bits: 256 would arrive as 0.
    virtual void setSaveOption(std::uint8_t option) = 0;
    virtual int getClassId() = 0;

protected:
    // Protected, so holders cannot delete through the interface and must use the reference count.
    ~IObjectTemplateManager() override = default;
};

// The program's template manager: the singleton "ObjectTemplateManager".
extern IObjectTemplateManager* g_objectTemplateManager;

} // namespace world
