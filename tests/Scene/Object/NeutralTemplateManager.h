/*
 * Stands in for the template manager with a store that is empty and stays so: lookups and creation
 * give null, aliases and file names are refused, and deletions do nothing. The two findTemplate
 * overloads are joined, the longer one calling the shorter. The only state is a private list that
 * nothing here fills.
 */
#pragma once
// The base of the tests' stand-in template managers: it answers every
// operation of the template manager interface with a neutral value (no
// template is found, made or deleted) and does not count references. A
// stand-in derives from it and overrides only what its tests use.

#include "Scene/Object/IObjectTemplateManager.h"

#include <string>
#include <utility>
#include <vector>

namespace worldtest {

class NeutralTemplateManager : public world::IObjectTemplateManager {
public:
    ~NeutralTemplateManager() override = default;

    // The fixed count means release never destroys the manager; its creator owns it and must
    // outlive its users.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    void setMarkNewTemplates() override {}
    void registerTemplateType(int, const std::string&) override {}
    void listTemplateClasses(std::vector<std::pair<int, std::string>>&) override {}
    std::string getTemplateTypeName(int) override { return {}; }
    int getClassIdByTypeName(const std::string&) override { return 0; }
    world::IObjectTemplate* findTemplateById(int) override { return nullptr; }
    world::IObjectTemplate* castTemplate(world::IObjectTemplate*, int) override { return nullptr; }
    world::IObjectTemplate* getTemplateOfObject(world::IObject*, int) override { return nullptr; }
    world::IObjectTemplate* findTemplate(const std::string& name, int) override { return findTemplate(name); }
    world::IObjectTemplate* findTemplate(const std::string&) override { return nullptr; }
    bool addTemplateAlias(const std::string&, const std::string&) override { return false; }
    void deleteTemplates(bool) override {}
    void deleteUnusedTemplates() override {}
    void deleteTemplate(world::IObjectTemplate*) override {}
    void deleteTemplate(const std::string&) override {}
    world::IObject* findObjectByTemplateClass(world::IObject*, int, int) override { return nullptr; }
    world::IObject* findObjectByInterface(world::IObject*, int, int) override { return nullptr; }
    world::IObjectTemplate* getActiveTemplate() override { return nullptr; }
    void setActiveTemplate(world::IObjectTemplate*) override {}
    world::IObjectTemplate* createTemplate(const std::string&, const std::string&) override { return nullptr; }
    world::IObjectTemplate* createTemplate(int, const std::string&) override { return nullptr; }
    // Returned by reference, so the list has to be a member that lives as long as the manager; a
    // local would dangle.
    const world::TemplateList& getTemplates() override { return m_list; }
    bool setTemplateFileName(const std::string&, const std::string&) override { return false; }
    std::string getTemplateFileName(const std::string&) override { return {}; }
    void getUsedTemplates(std::vector<world::IObjectTemplate*>&) override {}
    void preCacheTemplates() override {}
    void setSaveOption(std::uint8_t) override {}
    int getClassId() override { return world::kClassIdObjectTemplateManager; }

private:
    world::TemplateList m_list;
};

} // namespace worldtest
