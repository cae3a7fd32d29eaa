/*
 * Creates templates by class, finds them by name, alias or id, and deletes them singly or in
 * groups. The manager holds one reference to each template in it, and createTemplate enters it in
 * the list, the id map, the name map and m_entries, which records its names and list position.
 * unlink undoes those entries together, and deletions go through it before the reference is
 * released. m_names limits names and aliases, so each commit needs a matching release. Once
 * setMarkNewTemplates is called, new templates are marked, and deleteTemplates(true) removes the
 * marked ones and rewinds the id counter.
 */
#include "Scene/Object/ObjectTemplateManager.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

namespace world {

// The constructor does not set this pointer; the destructor clears it when it points at the
// manager being destroyed.
IObjectTemplateManager* g_objectTemplateManager = nullptr;

namespace {

constexpr int kClassIdObjectSpawnerTemplate = 38049;
constexpr int kCorePriority = -1000;

// Depth-first: the object, then each child's subtree in child order.
template <class Test>
IObject* findInTree(IObject* object, Test&& test)
{
    if (!object)
        return nullptr;
    if (test(object))
        return object;
    // Siblings are reached from the parent's child loop alone, so the search stays inside the
    // subtree of the object it was started on.
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        if (IObject* found = findInTree(c, test))
            return found;
    return nullptr;
}

} // namespace

ObjectTemplateManager::ObjectTemplateManager()
{
    // The event manager is kept with a reference, so the destructor unregisters from the same one
    // even if the global has changed since.
    m_eventManager = core::g_eventManager;
    if (m_eventManager) {
        m_eventManager->addRef();
        m_eventManager->registerEventHandler(core::kEventCategoryCore, this, kCorePriority);
    }
}

ObjectTemplateManager::~ObjectTemplateManager()
{
    // Unregistering comes first, so no event can reach the manager while its templates are being
    // deleted.
    if (m_eventManager) {
        m_eventManager->unregisterEventHandler(core::kEventCategoryCore, this);
        m_eventManager->release();
    }
    deleteTemplates(false);
    if (g_objectTemplateManager == this)
        g_objectTemplateManager = nullptr;
}

int ObjectTemplateManager::addRef()
{
    return ++m_refCount;
}

int ObjectTemplateManager::getRefCount()
{
    return m_refCount;
}

int ObjectTemplateManager::release()
{
    // The count is copied because the member can no longer be read after delete this.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* ObjectTemplateManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdObjectTemplateManager)
        return static_cast<IObjectTemplateManager*>(this);
    return nullptr;
}

int ObjectTemplateManager::getClassId()
{
    return kClassIdObjectTemplateManager;
}

void ObjectTemplateManager::handleEvent(int category, int eventId, core::Event*, void*)
{
    // Once loading has finished, templates that no object has used are dropped.
    if (category == core::kEventCategoryCore && eventId == core::ECCoreCEPostLoad)
        deleteUnusedTemplates();
}

// --- kinds -------------------------------------------------------------------------

void ObjectTemplateManager::setMarkNewTemplates()
{
    // The level templates are numbered from here, by every program that
    // loaded the same common content.
    if (!m_markNewTemplates)
        m_firstLevelTemplateId = m_nextTemplateId;
    // Calling this again keeps the first start id, since the id is taken only while marking is
    // off. Nothing here turns marking off again.
    m_markNewTemplates = true;
}

void ObjectTemplateManager::registerTemplateType(int classId, const std::string& typeName)
{
    // A type name belongs to one class, compared without case: after 5 is registered as "Crate"
    // and then 9 as "crate", only 9 remains. Each registration keeps the names unique, so one
    // erase is enough, and the loop must stop there because the iterator is no longer valid.
    for (auto it = m_typeNames.begin(); it != m_typeNames.end(); ++it) {
        if (core::compareNoCase(it->second, typeName) == 0) {
            m_typeNames.erase(it);
            break;
        }
    }
    m_typeNames[classId] = typeName;
}

void ObjectTemplateManager::listTemplateClasses(std::vector<std::pair<int, std::string>>& out)
{
    for (auto& entry : m_typeNames)
        out.emplace_back(entry.first, entry.second);
}

std::string ObjectTemplateManager::getTemplateTypeName(int classId)
{
    auto it = m_typeNames.find(classId);
    return it == m_typeNames.end() ? std::string("UnknownTemplateClass") : it->second;
}

int ObjectTemplateManager::getClassIdByTypeName(const std::string& typeName)
{
    // The sizes are compared first because compareNoCaseN looks at typeName.size() characters
    // only, and "Sim" would otherwise match "SimpleObject". An unknown name gives 0, which
    // createTemplate treats as no class.
    for (auto& entry : m_typeNames)
        if (entry.second.size() == typeName.size() && core::compareNoCaseN(entry.second, typeName, typeName.size()) == 0)
            return entry.first;
    return 0;
}

// --- lookups -----------------------------------------------------------------------

IObjectTemplate* ObjectTemplateManager::findTemplateById(int templateId)
{
    auto it = m_templatesById.find(templateId);
    return it == m_templatesById.end() ? nullptr : it->second;
}

IObjectTemplate* ObjectTemplateManager::castTemplate(IObjectTemplate* objectTemplate, int classId)
{
    // The class id must be equal, so a template of a kind derived from the wanted class does not
    // match.
    return objectTemplate && objectTemplate->getClassId() == classId ? objectTemplate : nullptr;
}

IObjectTemplate* ObjectTemplateManager::getTemplateOfObject(IObject* object, int classId)
{
    return object ? castTemplate(object->getTemplate(), classId) : nullptr;
}

IObjectTemplate* ObjectTemplateManager::findTemplate(const std::string& name, int classId)
{
    return castTemplate(findTemplate(name), classId);
}

IObjectTemplate* ObjectTemplateManager::findTemplate(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = m_templatesByName.find(name);
    return it == m_templatesByName.end() ? nullptr : it->second;
}

bool ObjectTemplateManager::addTemplateAlias(const std::string& name, const std::string& alias)
{
    // An alias never replaces a name or alias already in the map.
    if (name.empty() || m_templatesByName.count(alias))
        return false;
    IObjectTemplate* objectTemplate = findTemplate(name);
    if (!objectTemplate)
        return false;
    const std::string refusal = m_names.check(0, alias.size(), true);
    if (!refusal.empty()) {
        QV_LOG << "Object template alias " << alias.substr(0, 64) << " refused: " << refusal;
        return false;
    }
    // The alias counts against the same limits as a template name. It is recorded in the entry
    // too, so that unlink finds it and gives its size back.
    m_names.commit(0, alias.size(), true);
    m_templatesByName.emplace(alias, objectTemplate);
    m_entries[objectTemplate].names.push_back(alias);
    return true;
}

IObject* ObjectTemplateManager::findObjectByTemplateClass(IObject* object, int classId, int value)
{
    // The object itself is tested first, and both the template class and the inherited value have
    // to match.
    return findInTree(object, [classId, value](IObject* o) {
        IObjectTemplate* t = o->getTemplate();
        return t && t->getClassId() == classId && o->getInheritedValue() == value;
    });
}

IObject* ObjectTemplateManager::findObjectByInterface(IObject* object, int interfaceId, int value)
{
    return findInTree(object, [interfaceId, value](IObject* o) {
        return o->queryInterface(interfaceId) != nullptr && o->getInheritedValue() == value;
    });
}

IObjectTemplate* ObjectTemplateManager::getActiveTemplate()
{
    return m_activeTemplate;
}

void ObjectTemplateManager::setActiveTemplate(IObjectTemplate* objectTemplate)
{
    // Only a template the manager holds can be active: a deleted one that an
    // object still keeps alive would be freed under the console's feet.
    m_activeTemplate = objectTemplate && m_entries.count(objectTemplate) ? objectTemplate : nullptr;
}

const TemplateList& ObjectTemplateManager::getTemplates()
{
    return m_templates;
}

void ObjectTemplateManager::getUsedTemplates(std::vector<IObjectTemplate*>& out)
{
    for (IObjectTemplate* t : m_templates)
        if (t->getFlags() & TFTemplateHasBeenUsed)
            out.push_back(t);
}

// --- creation ----------------------------------------------------------------------

IObjectTemplate* ObjectTemplateManager::createTemplate(const std::string& typeName, const std::string& name)
{
    return createTemplate(getClassIdByTypeName(typeName), name);
}

IObjectTemplate* ObjectTemplateManager::createTemplate(int classId, const std::string& name)
{
    // An existing template is returned and made active even when its class differs from the one
    // asked for, so the caller must check the class if it matters.
    if (IObjectTemplate* existing = findTemplate(name)) {
        m_activeTemplate = existing;
        return existing;
    }
    // Scripts name templates: their number and their names are bounded.
    const std::string refusal = m_names.check(0, name.size(), true);
    if (!refusal.empty()) {
        QV_LOG << "Object template " << name.substr(0, 64) << " refused: " << refusal;
        // A failed creation leaves no active template, so work meant for the new one cannot land
        // on the one that was active before.
        m_activeTemplate = nullptr;
        return nullptr;
    }
    IObjectTemplate* objectTemplate = nullptr;
    if (core::g_classManager && classId != 0)
        objectTemplate = static_cast<IObjectTemplate*>(core::g_classManager->createObject(classId, kIdObjectTemplate));
    if (!objectTemplate) {
        m_activeTemplate = nullptr;
        return nullptr;
    }
    // The mark, the name and the id are all set before postCreate, so a kind can rely on them
    // there.
    if (m_markNewTemplates)
        objectTemplate->updateFlags(TFMarkedForDeletion, 0);
    objectTemplate->setName(name);
    // Templates flagged for the high range draw ids from a counter of their own and leave no gaps
    // in the ordinary numbering.
    if (objectTemplate->getFlags() & TFHighIdRange)
        objectTemplate->setTemplateId(m_nextHighTemplateId++);
    else
        objectTemplate->setTemplateId(m_nextTemplateId++);
    objectTemplate->postCreate();
    // The id is read back after postCreate, so the maps are keyed by whatever id the template ends
    // up with.
    const int id = objectTemplate->getTemplateId();
    if (io::g_mainConsole) {
        const std::string file = io::g_mainConsole->getCurrentFile();
        if (!file.empty())
            m_fileNamesById[id] = file;
    }
    m_templatesById.emplace(id, objectTemplate);
    Entry& entry = m_entries[objectTemplate];
    // The name can be taken despite the earlier lookup: findTemplate never finds an empty name, so
    // a second nameless template arrives here. It gets no name entry and uses none of the limit,
    // but is still held by id and in the list.
    if (m_templatesByName.emplace(name, objectTemplate).second) {
        entry.names.push_back(name);
        m_names.commit(0, name.size(), true);
    }
    entry.position = m_templates.insert(m_templates.end(), objectTemplate);
    // Set last, because a postCreate that creates further templates would otherwise leave one of
    // those active.
    m_activeTemplate = objectTemplate;
    return objectTemplate;
}

bool ObjectTemplateManager::setTemplateFileName(const std::string& templateName, const std::string& fileName)
{
    IObjectTemplate* objectTemplate = findTemplate(templateName);
    if (!objectTemplate)
        return false;
    // This replaces the file noted at creation. The key is the template's id, so an alias leads to
    // the same file name.
    m_fileNamesById[objectTemplate->getTemplateId()] = fileName;
    return true;
}

std::string ObjectTemplateManager::getTemplateFileName(const std::string& templateName)
{
    IObjectTemplate* objectTemplate = findTemplate(templateName);
    if (!objectTemplate)
        return std::string();
    auto it = m_fileNamesById.find(objectTemplate->getTemplateId());
    return it == m_fileNamesById.end() ? std::string() : it->second;
}

void ObjectTemplateManager::preCacheTemplates()
{
    // The list is copied because preCache runs code of the template kinds, which may add templates
    // to the manager.
    const TemplateList templates = m_templates;
    for (IObjectTemplate* t : templates) {
        const std::uint32_t flags = t->getFlags();
        // Templates of the spawner class are asked regardless of their flags; others need the
        // precache flag and must not have been used yet.
        if (t->getClassId() == kClassIdObjectSpawnerTemplate ||
            ((flags & TFPreCacheObject) && !(flags & TFTemplateHasBeenUsed)))
            t->preCache();
    }
    // Precaching may make objects only to destroy them, so the destroyed ones are dealt with here
    // in one go.
    if (g_objectManager)
        g_objectManager->processDestroyedObjects();
}

void ObjectTemplateManager::setSaveOption(std::uint8_t option)
{
    m_saveOption = option;
}

// --- deletion ----------------------------------------------------------------------

bool ObjectTemplateManager::unlink(IObjectTemplate* objectTemplate)
{
    // Membership is looked up by address alone, so a pointer the manager does not hold is refused
    // without being dereferenced.
    auto entryIt = m_entries.find(objectTemplate);
    if (entryIt == m_entries.end())
        return false;
    if (m_activeTemplate == objectTemplate)
        m_activeTemplate = nullptr;
    // Every name that maps to it goes, aliases included.
    for (const std::string& name : entryIt->second.names) {
        auto nameIt = m_templatesByName.find(name);
        if (nameIt != m_templatesByName.end() && nameIt->second == objectTemplate)
            m_templatesByName.erase(nameIt);
        m_names.release(name.size());
    }
    // The stored position erases the template without a search. It has to remain valid while other
    // templates are added and removed, so the list type cannot become one that moves its elements.
    m_templates.erase(entryIt->second.position);
    m_entries.erase(entryIt);
    const int id = objectTemplate->getTemplateId();
    auto idIt = m_templatesById.find(id);
    // If another template is filed under this id, its entry and its file name stay.
    if (idIt != m_templatesById.end() && idIt->second == objectTemplate) {
        m_templatesById.erase(idIt);
        m_fileNamesById.erase(id);
    }
    return true;
}

void ObjectTemplateManager::deleteTemplate(IObjectTemplate* objectTemplate)
{
    // A template the manager does not hold is not its to release.
    if (!objectTemplate || !unlink(objectTemplate))
        return;
    // Parked objects of the template are released with it.
    if (g_objectManager)
        g_objectManager->releaseCachedObjects(objectTemplate);
    // The release comes last, since unlink and releaseCachedObjects both still need the template.
    // Objects that hold references of their own can keep it alive beyond this point.
    objectTemplate->release();
}

void ObjectTemplateManager::deleteTemplate(const std::string& name)
{
    // Deleting by an alias removes the whole template with all its names; an unknown name does
    // nothing.
    deleteTemplate(findTemplate(name));
}

template <class Pick>
void ObjectTemplateManager::deleteWhere(Pick pick)
{
    // The matches are collected first because deleteTemplate erases from the list being walked. If
    // one deletion takes another picked template out of the manager, unlink refuses that one when
    // its turn comes.
    std::vector<IObjectTemplate*> picked;
    for (IObjectTemplate* t : m_templates)
        if (pick(t))
            picked.push_back(t);
    for (IObjectTemplate* t : picked)
        deleteTemplate(t);
}

void ObjectTemplateManager::deleteUnusedTemplates()
{
    deleteWhere([](IObjectTemplate* t) { return !(t->getFlags() & TFTemplateHasBeenUsed); });
}

void ObjectTemplateManager::deleteTemplates(bool markedOnly)
{
    if (markedOnly) {
        deleteWhere([](IObjectTemplate* t) { return (t->getFlags() & TFMarkedForDeletion) != 0; });
        // Clients know templates by id, and a client numbers the templates
        // of the level it loads from where its common content ended: the
        // next level's templates are numbered from there again, whatever
        // levels ran before. An id a template still holds is never given
        // again.
        if (m_markNewTemplates) {
            // The result is one above the highest ordinary id still held from the level range, or
            // the start id if none is. With a start of 100 and a surviving 103, numbering goes on
            // at 104; with no survivor it returns to 100. Ids from kHighTemplateIdBase upwards are
            // left out, as they have their own counter.
            int next = m_firstLevelTemplateId;
            for (const auto& entry : m_templatesById)
                if (entry.first >= next && entry.first < kHighTemplateIdBase)
                    next = entry.first + 1;
            m_nextTemplateId = next;
        }
    } else {
        deleteWhere([](IObjectTemplate*) { return true; });
        // The deletions have already unlinked the templates; clearing the maps also drops file
        // names filed under ids that no template holds any more.
        m_templatesByName.clear();
        m_names.clear();
        m_entries.clear();
        m_fileNamesById.clear();
        m_templatesById.clear();
        // Nothing is left: ids start again from 0.
        m_nextTemplateId = 0;
        m_firstLevelTemplateId = 0;
    }
    m_activeTemplate = nullptr;
}

} // namespace world
