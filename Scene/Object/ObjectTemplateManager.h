#pragma once
// ObjectTemplateManager: knows the template kinds, creates templates by type
// name or class id, numbers and names them (a level's templates from the same
// id whatever levels ran before), finds them by name, alias, id and
// object, keeps the active template, and deletes templates singly, when
// unused after a load, at level unload when marked, and all at shutdown.

#include "Core/EventManager.h"
#include "Core/HashTable.h"
#include "Core/TextStoreBudget.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <map>
#include <unordered_map>

namespace world {

class ObjectTemplateManager : public IObjectTemplateManager, public core::IEventHandler {
public:
    ObjectTemplateManager();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    void setMarkNewTemplates() override;
    void registerTemplateType(int classId, const std::string& typeName) override;
    void listTemplateClasses(std::vector<std::pair<int, std::string>>& out) override;
    std::string getTemplateTypeName(int classId) override;
    int getClassIdByTypeName(const std::string& typeName) override;
    IObjectTemplate* findTemplateById(int templateId) override;
    IObjectTemplate* castTemplate(IObjectTemplate* objectTemplate, int classId) override;
    IObjectTemplate* getTemplateOfObject(IObject* object, int classId) override;
    IObjectTemplate* findTemplate(const std::string& name, int classId) override;
    IObjectTemplate* findTemplate(const std::string& name) override;
    bool addTemplateAlias(const std::string& name, const std::string& alias) override;
    void deleteTemplates(bool markedOnly) override;
    void deleteUnusedTemplates() override;
    void deleteTemplate(IObjectTemplate* objectTemplate) override;
    void deleteTemplate(const std::string& name) override;
    IObject* findObjectByTemplateClass(IObject* object, int classId, int value) override;
    IObject* findObjectByInterface(IObject* object, int interfaceId, int value) override;
    IObjectTemplate* getActiveTemplate() override;
    void setActiveTemplate(IObjectTemplate* objectTemplate) override;
    IObjectTemplate* createTemplate(const std::string& typeName, const std::string& name) override;
    IObjectTemplate* createTemplate(int classId, const std::string& name) override;
    const TemplateList& getTemplates() override;
    bool setTemplateFileName(const std::string& templateName, const std::string& fileName) override;
    std::string getTemplateFileName(const std::string& templateName) override;
    void getUsedTemplates(std::vector<IObjectTemplate*>& out) override;
    void preCacheTemplates() override;
    void setSaveOption(std::uint8_t option) override;
    int getClassId() override;

    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // The names scripts gave templates (aliases included) are bounded as
    // every script-grown store; tests lower the bounds.
    void setNameLimitsForTests(std::size_t maxTotal, std::size_t maxEntries)
    {
        m_names.setLimits(core::kMaxStoredValueLength, maxTotal, maxEntries);
    }

protected:
    virtual ~ObjectTemplateManager();

private:
    // Deletes the templates the predicate picks, in list order.
    template <class Pick>
    void deleteWhere(Pick pick);

    // Takes the template out of every index; answers false for one the
    // manager does not hold.
    bool unlink(IObjectTemplate* objectTemplate);

    // What the manager knows of each template it holds: its place in the
    // creation-order list and every name (aliases included) that finds it.
    struct Entry {
        TemplateList::iterator position;
        std::vector<std::string> names;
    };

    int m_refCount = 1;
    std::unordered_map<IObjectTemplate*, Entry> m_entries;
    std::map<int, IObjectTemplate*> m_templatesById;
    std::map<int, std::string> m_fileNamesById;
    int m_nextTemplateId = 0;
    // The id of the first template made once marking was switched on: the
    // level templates' numbering starts here again after each level.
    int m_firstLevelTemplateId = 0;
    int m_nextHighTemplateId = kHighTemplateIdBase;
    std::uint8_t m_saveOption = 0;
    TemplateList m_templates;
    std::map<std::string, IObjectTemplate*, core::LessNoCase> m_templatesByName;
    std::map<int, std::string> m_typeNames;
    IObjectTemplate* m_activeTemplate = nullptr;
    bool m_markNewTemplates = false;
    core::EventManager* m_eventManager = nullptr;
    core::TextStoreBudget m_names{"object templates"};
};

} // namespace world
