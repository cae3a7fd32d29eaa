// The world editor's scene operations: layers, descriptions and listings,
// selecting, deleting and reloading objects and templates.

#include "Core/StringUtils.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "Scene/Object/IEntryPoint.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldEditor.h"
#include "Scene/Object/WorldServices.h"

#include <sstream>

namespace world {

namespace {

// The interface id that listVehicleTemplates passes to queryInterface to pick out its templates.
constexpr int kIdPlayerControlObjectTemplate = 50372;

// Puts one file name per line, skipping directories, and gives an empty string when there is no
// file manager. It serves both listMeshes and listTextures, which differ in folder and in whether
// the extension is cut.
std::string listFilesBelow(const std::string& folder, bool dropExtension)
{
    std::string text;
    if (!io::g_fileManager)
        return text;
    std::vector<io::FileInfo> entries;
    io::g_fileManager->findFiles(folder, true, entries);
    for (const io::FileInfo& entry : entries) {
        if (entry.isDirectory)
            continue;
        std::string name = entry.name;
        // The cut is a fixed four characters, not a search for the dot: "rock.abc" has 8
        // characters and becomes "rock", while "a.mesh" would become "a.". A name of four
        // characters or fewer becomes empty and still adds a blank line.
        if (dropExtension)
            name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        text += name;
        text += '\n';
    }
    return text;
}

} // namespace

WorldEditor& worldEditor()
{
    // The editor is built on the first call and the same instance is returned from then on, so
    // layer state lasts between calls.
    static WorldEditor editor;
    return editor;
}

WorldEditor::WorldEditor()
{
    // Slot 0 is named here, and removeLayer and renameLayer act only on indices above 0, so there
    // is a named layer from the start.
    m_layers[0].name = "main";
}

// --- descriptions ---------------------------------------------------------------------------

std::string WorldEditor::describeTemplate(IObjectTemplate* t)
{
    if (!t)
        return "No object template";
    std::string text = "\"" + t->getName() + "\" ";
    // Without a template manager the text stops after the quoted name and its trailing space.
    if (g_objectTemplateManager)
        text += g_objectTemplateManager->getTemplateTypeName(t->getClassId());
    return text;
}

// Builds text such as "Untitled" with ID 12 of template "crate", followed by the template's type
// name. An object without a template ends in describeTemplate's "No object template" instead.
std::string WorldEditor::describeObject(IObject* object)
{
    if (!object)
        return "No object";
    const std::string& name = object->getName();
    std::string text = "\"" + (name.empty() ? std::string("Untitled") : name) + "\" with ID ";
    text += std::to_string(object->getObjectId());
    text += " of template ";
    text += describeTemplate(object->getTemplate());
    return text;
}

std::string WorldEditor::listObjectsOfTemplate(IObjectTemplate* t)
{
    std::string text;
    if (!g_objectManager)
        return text;
    // Only root grid objects are searched, and templates are compared by pointer. Passing null
    // therefore lists the objects that have no template.
    for (const auto& entry : g_objectManager->getRootGridObjects()) {
        if (entry.second->getTemplate() != t)
            continue;
        text += describeObject(entry.second);
        text += '\n';
    }
    return text;
}

std::string WorldEditor::listMeshes()
{
    return listFilesBelow("mesh/", true);
}

std::string WorldEditor::listTextures()
{
    return listFilesBelow("texture/", false);
}

std::string WorldEditor::listVehicleTemplates()
{
    std::string text;
    if (!g_objectTemplateManager)
        return text;
    for (IObjectTemplate* t : g_objectTemplateManager->getTemplates()) {
        // The returned pointer serves purely as a yes or no test; a template that does not answer
        // to this interface is left out.
        if (!t->queryInterface(kIdPlayerControlObjectTemplate))
            continue;
        text += t->getName();
        text += '\n';
    }
    return text;
}

// --- loading ------------------------------------------------------------------------------------

bool WorldEditor::loadLevelObjects(const std::string& file, const std::string& folder)
{
    // The old objects go before the script runs, so those the script creates are not destroyed
    // with them.
    destroyAllObjects();
    if (io::g_mainConsole) {
        std::string result;
        // Folder and file are joined as they stand, so the folder has to bring its own trailing
        // separator: "levels/" and "a.con" give "levels/a.con".
        io::g_mainConsole->run(folder + file, nullptr, 0, result);
    }
    // Whatever object the script left active is deselected, so a load ends with no selection.
    if (g_objectManager)
        g_objectManager->setActiveObject(nullptr);
    return true;
}

bool WorldEditor::loadTemplates(const std::string& file, const std::string& folder)
{
    // Clearing has to come before the script, or the templates it defines would be deleted too.
    releaseAllTemplates();
    if (io::g_mainConsole) {
        std::string result;
        io::g_mainConsole->run(folder + file, nullptr, 0, result);
    }
    if (g_objectTemplateManager)
        g_objectTemplateManager->setActiveTemplate(nullptr);
    return true;
}

bool WorldEditor::loadLevel(const std::string& objectsFile, const std::string& objectsFolder,
                            const std::string& templatesFile, const std::string& templatesFolder)
{
    loadTemplates(templatesFile, templatesFolder);
    loadLevelObjects(objectsFile, objectsFolder);
    return true;
}

// --- layers ----------------------------------------------------------------------------------------

int WorldEditor::findLayer(const std::string& name) const
{
    // Unused slots have an empty name, so searching for an empty string would return the first
    // unused slot rather than -1.
    for (int i = 0; i < kLayerCount; ++i)
        if (m_layers[i].name == name)
            return i;
    return -1;
}

bool WorldEditor::getLayerName(int index, std::string& name) const
{
    if (index < 0 || index >= kLayerCount)
        return false;
    name = m_layers[index].name;
    return true;
}

void WorldEditor::setActiveLayer(const std::string& name)
{
    const int index = findLayer(name);
    if (index < 0)
        return;
    // Name and index are stored together so that both describe the same slot; nextLayer and
    // listLayers rely on the index.
    m_activeLayerName = name;
    m_activeLayerIndex = index;
}

void WorldEditor::setActiveLayer(int index)
{
    // Besides the range check, an unnamed slot is refused, since an empty name marks it as unused.
    if (index < 0 || index >= kLayerCount || m_layers[index].name.empty())
        return;
    m_activeLayerName = m_layers[index].name;
    m_activeLayerIndex = index;
}

void WorldEditor::addLayer(const std::string& name)
{
    // Names are kept unique here, and an empty one is turned away because it would leave the slot
    // looking free.
    if (name.empty() || findLayer(name) >= 0)
        return;
    // The lowest free slot is taken, so a gap left by removeLayer is filled first. When every slot
    // is named, the call changes nothing.
    for (EditorLayer& layer : m_layers) {
        if (layer.name.empty()) {
            layer.name = name;
            layer.hidden = false;
            return;
        }
    }
}

void WorldEditor::removeLayer(const std::string& name)
{
    const int index = findLayer(name);
    // Index 0 is excluded along with the -1 for not found. Resetting the slot in place leaves the
    // indices of the other layers unchanged.
    if (index > 0)
        m_layers[index] = EditorLayer();
}

void WorldEditor::renameLayer(const std::string& name, const std::string& newName)
{
    const int index = findLayer(name);
    if (index > 0 && !newName.empty())
        m_layers[index].name = newName;
}

void WorldEditor::hideLayer(const std::string& name)
{
    const int index = findLayer(name);
    if (index >= 0)
        m_layers[index].hidden = true;
}

void WorldEditor::showLayer(const std::string& name)
{
    const int index = findLayer(name);
    if (index >= 0)
        m_layers[index].hidden = false;
}

void WorldEditor::nextLayer()
{
    // The search starts after the active slot and wraps round. With four slots, 0 and 2 named and
    // 2 active, step 1 tries slot 3 and step 2 reaches slot 0. The last step comes back to the
    // active slot, so a sole layer stays active.
    for (int step = 1; step <= kLayerCount; ++step) {
        const int index = (m_activeLayerIndex + step) % kLayerCount;
        if (!m_layers[index].name.empty()) {
            setActiveLayer(index);
            return;
        }
    }
}

std::string WorldEditor::listLayers() const
{
    std::string text;
    for (int i = 0; i < kLayerCount; ++i) {
        const EditorLayer& layer = m_layers[i];
        if (layer.name.empty())
            continue;
        // Produces lines such as "0 main is active"; a layer that is both hidden and active shows
        // both remarks.
        text += std::to_string(i) + " " + layer.name + (layer.hidden ? " is hidden " : " ");
        if (i == m_activeLayerIndex)
            text += "is active";
        text += '\n';
    }
    return text;
}

// --- objects -------------------------------------------------------------------------------------

IObject* WorldEditor::getObjectByName(const std::string& name)
{
    if (!g_objectManager)
        return nullptr;
    // An empty name stands for the active object, so callers can leave the name out to mean the
    // current selection. getTemplateByName follows the same convention.
    return name.empty() ? g_objectManager->getActiveObject() : g_objectManager->findObjectByName(name);
}

IObjectTemplate* WorldEditor::getTemplateByName(const std::string& name)
{
    if (!g_objectTemplateManager)
        return nullptr;
    return name.empty() ? g_objectTemplateManager->getActiveTemplate() : g_objectTemplateManager->findTemplate(name);
}

bool WorldEditor::selectObject(IObject* object, bool toggle)
{
    if (!object || !object->getTemplate() || !g_objectManager)
        return false;
    // Toggling an object that is already active only deselects it; the active template stays as it
    // was.
    if (toggle && g_objectManager->getActiveObject() == object) {
        g_objectManager->setActiveObject(nullptr);
        return true;
    }
    g_objectManager->setActiveObject(object);
    // The active template follows the selected object, which is why an object without a template
    // was refused above.
    if (g_objectTemplateManager)
        g_objectTemplateManager->setActiveTemplate(object->getTemplate());
    return true;
}

void WorldEditor::deleteObject(IObject* object)
{
    if (!object)
        return;
    // This has to be worked out before the destroy call, while the object can still be compared
    // with the active one.
    const bool wasActive = g_objectManager && g_objectManager->getActiveObject() == object;
    if (IWorldGame* game = getWorldGame())
        game->destroyObject(object);
    if (wasActive)
        g_objectManager->setActiveObject(nullptr);
}

void WorldEditor::deleteTemplateObjects(IObjectTemplate* t)
{
    if (!g_objectManager)
        return;
    std::vector<IObject*> objects;
    for (const auto& entry : g_objectManager->getRootGridObjects())
        if (entry.second->getTemplate() == t)
            objects.push_back(entry.second);
    for (IObject* object : objects) {
        const std::string text = getSaveText(object);
        if (io::g_mainConsole && !text.empty()) {
            std::string output;
            io::g_mainConsole->execute(text, output, false, false, false, false, true);
        }
    }
    g_objectManager->setActiveObject(nullptr);
}

void WorldEditor::destroyAllObjects()
{
    if (!g_objectManager)
        return;
    // The selection is dropped first, so the manager does not keep a destroyed object as its
    // active one.
    g_objectManager->setActiveObject(nullptr);
    // The pointers are copied out because destroying an object may change the container being
    // walked, which would break the iteration.
    std::vector<IObject*> objects;
    for (const auto& entry : g_objectManager->getRootGridObjects())
        objects.push_back(entry.second);
    IWorldGame* game = getWorldGame();
    for (IObject* object : objects)
        if (game)
            game->destroyObject(object);
}

void WorldEditor::releaseAllTemplates()
{
    // The full deletion empties every table, so no released template stays
    // reachable by id or file name.
    if (g_objectTemplateManager)
        g_objectTemplateManager->deleteTemplates(false);
}

void WorldEditor::sendObjectEvent(IObject* object, int code)
{
    if (object)
        object->handleEvent(code, 0, 0);
}

math::Mat4 WorldEditor::getViewTransform(IObject* object)
{
    math::Mat4 m;
    const float radius = object ? object->getBoundingRadius() : 0.0f;
    // The offset along z grows with the object's size: a bounding radius of 2 gives 6. A null
    // object has radius 0 and gives no offset.
    m.setTranslation(math::Vec3(0.0f, 0.0f, 3.0f * radius));
    return m;
}

void WorldEditor::showDummySpheres()
{
    if (!g_objectManager)
        return;
    // This walks registered objects rather than the root grid, from a copy, so flag updates cannot
    // disturb the iteration. Objects that do not answer to the entry point interface are passed
    // over.
    std::vector<IObject*> objects;
    for (const auto& entry : g_objectManager->getRegisteredObjects())
        objects.push_back(entry.second);
    for (IObject* object : objects)
        if (object->queryInterface(kIdEntryPoint))
            object->updateFlags(OFIsVisible, 0);
}

} // namespace world
