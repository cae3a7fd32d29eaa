// The world editor's saving: templates into their script files, whole levels,
// the spawn files, the assembly and split saves and the flattening of
// template scripts.

#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/SaveRefusal.h"
#include "Scene/Object/WorldConsoleValues.h"
#include "Scene/Object/WorldEditor.h"

#include <algorithm>
#include <sstream>

namespace world {

namespace {

// Null until a module sets it; each use tests it first, and without it a template counts as
// childless.
ChildTemplateNameFunction g_childTemplateNames = nullptr;

// Template classes the saves select or sort by.
constexpr int kClassIdEffectB = 38021;
constexpr int kClassIdEffectC = 38022;
constexpr int kClassIdSoldierSpawnTemplate = 38026;
constexpr int kClassIdObjectSpawnerTemplate = 38049;
constexpr int kClassIdControlPointTemplate = 38053;
constexpr int kClassIdPhysicsPartA = 38008;
constexpr int kClassIdPhysicsPartB = 38019;
// Interfaces of objects the level save leaves out or selects.
constexpr int kIdSpawnPoint = 50300;
// Duplicates closer than this (squared) are removed before a level save.
constexpr float kDuplicateDistanceSquared = 0.09f;
// Script lines read by appendScriptFile are at most this long, and includes
// are followed this deep.
constexpr std::size_t kMaxScriptLine = 4095;
// The template tree listing also takes its bound from this: four times as deep, 64 levels.
constexpr int kMaxIncludeDepth = 16;
// A script file read, and the flattened text of all of them, are at most
// this large: includes that fan out must not grow it without end.
constexpr std::size_t kMaxScriptFileBytes = 16u << 20;
constexpr std::size_t kMaxFlattenedBytes = 64u << 20;

bool isEffectClass(int classId)
{
    return classId == kClassIdEffectBundleTemplate || classId == kClassIdWheelEffectBundleTemplate ||
           classId == kClassIdEffectB || classId == kClassIdEffectC;
}

void appendTemplateBanner(std::string& text, IObjectTemplate* t)
{
    text += "rem\nrem *** ";
    appendPointerText(text, t);
    text += " ***\nrem\n";
}

void appendShortTemplateBanner(std::string& text, IObjectTemplate* t)
{
    text += "\n\nrem *** ";
    appendPointerText(text, t);
    text += " ***\n";
}

// False when the thing's save answered false; a thing without a console
// save has nothing to write.
bool saveThing(std::ostream& stream, core::IRefCounted* thing)
{
    auto* saveable = thing ? static_cast<IConsoleSaveable*>(thing->queryInterface(kIdConsoleSaveable)) : nullptr;
    return !saveable || saveable->save(stream);
}

// A text file built whole in memory and written only when every save into it
// answered true; the file system then replaces the old file safely, so a
// refused or failed save leaves the file's bytes as they were. Refused
// unless the path stays below the write root.
class TextFile {
public:
    // Nothing on the disk is touched here: the path is checked and kept, and close does the
    // writing. Without a successful open, close answers false.
    bool open(const std::string& path)
    {
        m_path = path;
        if (!isEditorWritePath(path)) {
            QV_LOG << "Error: " << path << " is not a file name below the mod folder; nothing is written";
            return false;
        }
        m_valid = true;
        return true;
    }
    std::ostringstream& text() { return m_text; }
    // Saves the thing into the text; a refusal keeps the file from being
    // written.
    void save(core::IRefCounted* thing) { refuseUnless(saveThing(m_text, thing)); }
    // The first refusal decides: it is logged and stays, and later calls return at once, so one
    // file gives one message. What was refused comes from takeSaveRefusal; without such details
    // the general message is logged.
    void refuseUnless(bool saved)
    {
        if (saved || m_refused)
            return;
        m_refused = true;
        std::string what, property;
        if (takeSaveRefusal(what, property))
            QV_LOG << "Error: " << what << " refuses its save: its value of " << property
                   << " is not kept on this server; " << m_path << " keeps its contents";
        else
            QV_LOG << "Error: a save into " << m_path << " failed; " << m_path << " keeps its contents";
    }
    bool refused() const { return m_refused; }
    bool close()
    {
        if (!m_valid || m_refused)
            return false;
        io::FileHandle file;
        if (!file.open(m_path, io::FileOpenMode::CreateAlways, io::FileAccess::Write)) {
            QV_LOG << "Error: " << m_path << " cannot be opened for writing";
            return false;
        }
        const std::string text = m_text.str();
        const auto size = static_cast<std::uint32_t>(text.size());
        // The size is compared with its 32-bit copy because a longer text would be cut: 4 GiB plus
        // 5 bytes would turn into 5. An empty text makes an empty file.
        bool ok = text.size() == size && (size == 0 || file.write(text.data(), size) == size);
        ok = file.close() && ok;
        if (!ok)
            QV_LOG << "Error: writing " << m_path << " failed";
        return ok;
    }

private:
    std::string m_path;
    bool m_valid = false;
    bool m_refused = false;
    std::ostringstream m_text;
};

bool hasInterface(IObject* object, int interfaceId)
{
    return object->queryInterface(interfaceId) != nullptr;
}

// 0 for an object without a template, which equals none of the class ids compared here.
int templateClass(IObject* object)
{
    IObjectTemplate* t = object->getTemplate();
    return t ? t->getClassId() : 0;
}

// The folder part of a path, up to and including its last separator.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const std::string p(prefix);
    return text.size() >= p.size() && core::equalsNoCaseN(text, p, p.size());
}

} // namespace

void setChildTemplateNameFunction(ChildTemplateNameFunction function)
{
    g_childTemplateNames = function;
}

std::string childTemplateNameOf(IObjectTemplate* objectTemplate, int index)
{
    return g_childTemplateNames && objectTemplate ? g_childTemplateNames(objectTemplate, index) : std::string();
}

bool isEditorWritePath(const std::string& path)
{
    return io::isPlainWritePath(path) && path.back() != '/' && path.back() != '\\';
}

// The name becomes one component of a path: separators would add others, a colon can name a drive,
// and a zero character would end the name early in C string calls.
bool isPlainTemplateFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A refused save is logged, but the text gathered up to then is still given back, so an answer may
// be incomplete.
std::string WorldEditor::getSaveText(core::IRefCounted* thing)
{
    std::ostringstream text;
    if (!saveThing(text, thing)) {
        std::string what, property;
        if (takeSaveRefusal(what, property))
            QV_LOG << "Error: " << what << " refuses its save: its value of " << property
                   << " is not kept on this server";
    }
    return text.str();
}

// Writes the template, then each child's whole tree before the next child. The set keeps the names
// already written, so a child shared by two parents comes once and a ring of children ends. The
// root's own name is not entered here; callers do that first.
bool WorldEditor::saveTemplateTree(std::ostream& stream, IObjectTemplate* t, SavedTemplateSet& saved)
{
    if (!t)
        return true;
    bool all = true;
    if (!(t->getFlags() & TFIsNotSaveable)) {
        std::string banner;
        appendShortTemplateBanner(banner, t);
        stream << banner;
        all = saveThing(stream, t);
    }
    if (!all || !g_childTemplateNames || !g_objectTemplateManager)
        return all;
    for (int i = 0;; ++i) {
        const std::string name = g_childTemplateNames(t, i);
        if (name.empty())
            break;
        IObjectTemplate* child = g_objectTemplateManager->findTemplate(name);
        // Entering the name is the last test, so a child passed over for having its own file stays
        // unmarked and saveAllTemplates can still write that file.
        if (!child || (child->getFlags() & TFSaveInSeparateFile) || !saved.insert(name).second)
            continue;
        if (!saveTemplateTree(stream, child, saved))
            return false;
    }
    return true;
}

// The file comes from the template manager, or from the template's name when the manager knows
// none. The tree is gathered in memory, and close replaces the file only when every save in it
// answered true.
bool WorldEditor::saveTemplateToFile(IObjectTemplate* t, const std::string&)
{
    if (!t || !g_objectTemplateManager)
        return false;
    const std::string& name = t->getName();
    std::string file = g_objectTemplateManager->getTemplateFileName(name);
    if (file.empty()) {
        if (!isPlainTemplateFileName(name)) {
            QV_LOG << "Error: template " << name << " cannot be saved under its name: it is no plain file name";
            return false;
        }
        file = isEffectClass(t->getClassId()) ? "Objects/Effects/" + name + "/Effects.con" : "Objects/" + name + ".con";
    }
    if (!(t->getFlags() & TFSaveInSeparateFile))
        return false;
    SavedTemplateSet saved;
    saved.insert(name);
    TextFile out;
    if (!out.open(file))
        return false;
    out.refuseUnless(saveTemplateTree(out.text(), t, saved));
    return out.close();
}

// Works in two passes over one list. The first writes each template that has a file of its own
// below object/ and collects a run line for it; the second puts those lines and the remaining
// templates into the given file. One set of names spans both, so a child written with its parent
// is not written again.
bool WorldEditor::saveAllTemplates(const std::string& file)
{
    if (!g_objectTemplateManager)
        return false;
    SavedTemplateSet saved;
    bool anyRefused = false;
    std::string text = "rem\nrem *** Templates in separate files ***\nrem\n";
    const TemplateList templates = g_objectTemplateManager->getTemplates();
    for (IObjectTemplate* t : templates) {
        const std::string& name = t->getName();
        if (!(t->getFlags() & TFSaveInSeparateFile) || saved.count(name))
            continue;
        // Marked before the checks, so the second pass leaves it out of the main file even when
        // its own file was not written.
        saved.insert(name);
        if (!isPlainTemplateFileName(name)) {
            QV_LOG << "Error: template " << name << " cannot be saved under its name: it is no plain file name";
            continue;
        }
        TextFile own;
        if (!own.open("object/" + name + ".con"))
            continue;
        own.refuseUnless(saveTemplateTree(own.text(), t, saved));
        // The run line stands for a file that was written; one that failed gets none.
        if (own.close())
            text += "run object/" + name + ".con\n";
        else if (own.refused())
            anyRefused = true;
    }
    TextFile out;
    if (!out.open(file))
        return false;
    // A template file that refused would be missing from the level: the
    // level's file keeps its contents too.
    out.refuseUnless(!anyRefused);
    out.text() << text;
    for (IObjectTemplate* t : templates) {
        // After a refusal nothing more is saved, as the file will not be written anyway. Entering
        // the name also drops a second template of the same name.
        if (out.refused() || !saved.insert(t->getName()).second || (t->getFlags() & TFIsNotSaveable))
            continue;
        std::string banner;
        appendTemplateBanner(banner, t);
        out.text() << banner;
        out.save(t);
    }
    return out.close();
}

// The three switches are exact: an object passes when each of its three kinds matches its switch.
// With all false, as saveLevel calls it, soldier spawns, object spawners and control points are
// left out; with soldierSpawns alone, a spawn point that is neither of the others passes.
bool WorldEditor::saveLevelObjects(const std::string& file, bool soldierSpawns, bool objectSpawns, bool controlPoints)
{
    if (!g_objectManager)
        return false;
    // Duplicates: the later of two objects of one template at one place.
    {
        // The pointers are collected first, so destroying objects does not disturb the walk over
        // the manager's own container. This step changes the running world, not just the file.
        std::vector<IObject*> roots;
        for (const auto& entry : g_objectManager->getRootGridObjects())
            roots.push_back(entry.second);
        std::vector<bool> gone(roots.size(), false);
        for (std::size_t i = 0; i < roots.size(); ++i) {
            if (gone[i])
                continue;
            for (std::size_t j = i + 1; j < roots.size(); ++j) {
                if (gone[j] || roots[i]->getTemplate() != roots[j]->getTemplate())
                    continue;
                // The bound 0.09 is the square of 0.3. With objects at 0, 0.2 and 0.4 on one line,
                // the second goes (0.04) and the third stays (0.16 from the first), because the
                // second no longer counts.
                if (math::distanceSquared(roots[i]->getAbsolutePosition(), roots[j]->getAbsolutePosition()) <
                    kDuplicateDistanceSquared) {
                    roots[j]->destroy(true);
                    gone[j] = true;
                }
            }
        }
        g_objectManager->processDestroyedObjects();
    }
    TextFile out;
    if (!out.open(file))
        return false;
    for (const auto& entry : g_objectManager->getRootGridObjects()) {
        IObject* o = entry.second;
        if (!(o->getFlags() & OFIsSaveable) || o->getParent() || o->isObjectDestroyed())
            continue;
        if (hasInterface(o, kIdSpawnPoint) != soldierSpawns)
            continue;
        if ((templateClass(o) == kClassIdObjectSpawnerTemplate) != objectSpawns)
            continue;
        if ((templateClass(o) == kClassIdControlPointTemplate) != controlPoints)
            continue;
        // Cameras stay out in every case, and player control objects do unless saveVehicles is
        // set.
        if (hasInterface(o, kIdCamera) || (!saveVehicles && hasInterface(o, kIdPlayerControlObject)))
            continue;
        out.text() << "rem\nrem *** " << o->getName() << " ***\nrem\n";
        out.save(o);
    }
    return out.close();
}

// The templates go first; when they fail, the objects file is not touched and no duplicates are
// removed.
bool WorldEditor::saveLevel(const std::string& objectsFile, const std::string& templatesFile)
{
    return saveAllTemplates(templatesFile) && saveLevelObjects(objectsFile, false, false, false);
}

// Selected templates go in with their trees. One set serves them all, so a selected template
// already written as a child of an earlier one is skipped.
bool WorldEditor::saveTemplatesOfKinds(const std::string& file, bool soldierSpawns, bool objectSpawns,
                                       bool controlPoints)
{
    if (!g_objectTemplateManager)
        return false;
    TextFile out;
    if (!out.open(file))
        return false;
    SavedTemplateSet saved;
    const TemplateList templates = g_objectTemplateManager->getTemplates();
    for (IObjectTemplate* t : templates) {
        const int c = t->getClassId();
        const bool selected = (soldierSpawns && c == kClassIdSoldierSpawnTemplate) ||
                              (objectSpawns && c == kClassIdObjectSpawnerTemplate) ||
                              (controlPoints && c == kClassIdControlPointTemplate);
        if (selected && saved.insert(t->getName()).second)
            out.refuseUnless(saveTemplateTree(out.text(), t, saved));
    }
    return out.close();
}

// Each kind gives two files, the placed objects and their templates. The answers are not used, so
// a failure in one does not keep the others from being written.
void WorldEditor::saveSpawnFiles(bool soldierSpawns, bool objectSpawns, bool controlPoints)
{
    if (soldierSpawns) {
        saveLevelObjects("temp/SoldierSpawns.con", true, false, false);
        saveTemplatesOfKinds("temp/SoldierSpawnTemplates.con", true, false, false);
    }
    if (objectSpawns) {
        saveLevelObjects("temp/ObjectSpawns.con", false, true, false);
        saveTemplatesOfKinds("temp/ObjectSpawnTemplates.con", false, true, false);
    }
    if (controlPoints) {
        saveLevelObjects("temp/ControlPoints.con", false, false, true);
        saveTemplatesOfKinds("temp/ControlPointTemplates.con", false, false, true);
    }
}

bool WorldEditor::saveSpawnFiles()
{
    saveLevelObjects("temp/SoldierSpawns.con", true, false, false);
    saveLevelObjects("temp/ObjectSpawns.con", false, true, false);
    saveLevelObjects("temp/ControlPoints.con", false, false, true);
    saveTemplatesOfKinds("temp/SoldierSpawnTemplates.con", true, false, false);
    saveTemplatesOfKinds("temp/ObjectSpawnTemplates.con", false, true, false);
    saveTemplatesOfKinds("temp/ControlPointTemplates.con", false, false, true);
    return true;
}

namespace {

// Saves the template alone, without its children. For one that is not saveable the text stays
// empty and the file is written empty.
bool saveAssembly(IObjectTemplate* t, const char* prefix, const char* fileName)
{
    if (!t || !(t->getFlags() & TFSaveInSeparateFile) || !isPlainTemplateFileName(t->getName()))
        return false;
    TextFile out;
    if (!out.open(std::string(prefix) + t->getName() + "/" + fileName))
        return false;
    if (!(t->getFlags() & TFIsNotSaveable)) {
        std::string banner;
        appendTemplateBanner(banner, t);
        out.text() << banner;
        out.save(t);
    }
    return out.close();
}

} // namespace

bool WorldEditor::saveVehicleAssembly(IObjectTemplate* t)
{
    return saveAssembly(t, "Objects/Vehicles/Assembly/", "Objects.con");
}

bool WorldEditor::saveTemporaryAssembly(IObjectTemplate* t)
{
    return saveAssembly(t, "Objects/Assembly/", "Temporary.txt");
}

bool WorldEditor::saveSplitTemplate(const std::string& name)
{
    IObjectTemplate* t = g_objectTemplateManager ? g_objectTemplateManager->findTemplate(name) : nullptr;
    if (!t || !(t->getFlags() & TFSaveInSeparateFile) || !isPlainTemplateFileName(name))
        return false;
    const std::string folder = "SavedObjects/" + name + "/";
    TextFile objects, physics, weapons;
    // All three names are checked before any template is saved; the files themselves are first
    // written by the closes at the end.
    if (!objects.open(folder + "Objects.con") || !physics.open(folder + "Physics.con") ||
        !weapons.open(folder + "Weapons.con"))
        return false;
    SavedTemplateSet saved;
    saved.insert(name);
    // The tree of the template, each part into the file of its kind.
    std::vector<IObjectTemplate*> pending{t};
    // Taken from the front and added at the back, the templates come level by level, each one
    // before the children it adds.
    while (!pending.empty()) {
        IObjectTemplate* current = pending.front();
        pending.erase(pending.begin());
        const int c = current->getClassId();
        const bool isPhysics =
            c == kClassIdEngineTemplate || c == kClassIdPhysicsPartA || c == kClassIdSpringTemplate || c == kClassIdPhysicsPartB;
        if (!(current->getFlags() & TFIsNotSaveable)) {
            std::string banner;
            appendShortTemplateBanner(banner, current);
            TextFile& target = isPhysics ? physics : objects;
            target.text() << banner;
            target.save(current);
        }
        for (int i = 0; g_childTemplateNames; ++i) {
            const std::string childName = g_childTemplateNames(current, i);
            if (childName.empty())
                break;
            IObjectTemplate* child = g_objectTemplateManager->findTemplate(childName);
            // The name is entered when queued, so a template reached twice is written once and a
            // ring of children ends.
            if (child && !(child->getFlags() & TFSaveInSeparateFile) && saved.insert(childName).second)
                pending.push_back(child);
        }
    }
    // One refusal keeps all three files as they were.
    const bool refused = objects.refused() || physics.refused();
    // A file that has refused already ignores this; the others take the refusal over and their
    // closes write nothing.
    objects.refuseUnless(!refused);
    physics.refuseUnless(!refused);
    weapons.refuseUnless(!refused);
    // Each close has a variable of its own: joined directly by &&, a first failure would skip the
    // closes after it.
    const bool a = objects.close();
    const bool b = physics.close();
    const bool c = weapons.close();
    return a && b && c;
}

// Starts from the folders, not from the templates: the name of each folder is looked up as a
// template name, and a folder without one is passed over.
void WorldEditor::saveAllEffectTemplates()
{
    if (!io::g_fileManager || !g_objectTemplateManager)
        return;
    std::vector<io::FileInfo> entries;
    io::g_fileManager->findFiles("Objects/Effects/", false, entries);
    for (const io::FileInfo& entry : entries) {
        if (!entry.isDirectory || entry.name.empty() || entry.name[0] == '.')
            continue;
        if (IObjectTemplate* t = g_objectTemplateManager->findTemplate(entry.name))
            saveTemplateToFile(t, "object/");
    }
}

// Gathers the script files first, each once, then their text, and opens the output last, so a text
// that grows too large leaves the file alone.
bool WorldEditor::writeUsedTemplateScripts(const std::string& file)
{
    std::vector<std::string> names;
    if (g_objectTemplateManager) {
        std::vector<IObjectTemplate*> used;
        g_objectTemplateManager->getUsedTemplates(used);
        for (IObjectTemplate* t : used) {
            const std::string name = g_objectTemplateManager->getTemplateFileName(t->getName());
            if (!startsWithNoCase(name, "objects/"))
                continue;
            // Templates from one script share its file name, and letter case is ignored:
            // "Objects/a.con" and "objects/A.con" count as one.
            bool seen = false;
            for (const std::string& n : names)
                seen = seen || core::equalsNoCase(n, name);
            if (!seen)
                names.push_back(name);
        }
    }
    std::string text;
    for (const std::string& name : names) {
        if (!appendScriptFile(name, text)) {
            // The file is left as it was.
            QV_LOG << "The used template scripts were not written to " << file << ": " << name
                   << " with its includes is larger than " << (kMaxFlattenedBytes >> 20) << " MiB";
            return false;
        }
    }
    // Closes with a working path line of its own, so that the folder of the last script does not
    // carry over to what is run next.
    text += "console.workingPath \"\"\r\n";
    TextFile out;
    if (!out.open(file))
        return false;
    out.text() << text;
    return out.close();
}

namespace {

// False when a script or the text grew past its bound (the text is then
// incomplete).
bool appendScript(const std::string& path, std::string& out, int depth)
{
    // True here means nothing to add: an empty path, a script that does not open or an include
    // past the depth limit is left out and the rest goes on. The script given first has depth 0,
    // so depth 16 is still read and 17 is not, which also ends scripts that include each other.
    if (path.empty() || depth > kMaxIncludeDepth || !io::g_fileManager)
        return true;
    io::FileHandle file;
    if (!file.open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
        return true;
    std::string content;
    char buffer[4096];
    for (;;) {
        const std::uint32_t got = file.read(buffer, sizeof buffer);
        if (got == 0)
            break;
        if (content.size() + got > kMaxScriptFileBytes) {
            file.close();
            return false;
        }
        content.append(buffer, got);
    }
    file.close();
    const std::string folder = folderOf(path);
    // Written at the start and again after each include, because the included script sets its own
    // folder. When objects/x.con includes a/y.con, the text has "objects/", then "objects/a/" with
    // the lines of y.con, then "objects/" again.
    const std::string workingPathLine = "console.workingPath " + folder + "\r\n";
    out += workingPathLine;
    // Every line to the end of the file; line ends (CR, LF) are stripped.
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        // The cut keeps the first 4095 characters; start moves past the whole line, so the rest
        // does not come back as a line of its own.
        std::string line = content.substr(start, std::min(end - start, kMaxScriptLine));
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty() || startsWithNoCase(line, "rem"))
            continue;
        if (startsWithNoCase(line, "include")) {
            // The included name follows "include " (the line end is gone
            // already).
            std::string name = line.size() > 8 ? line.substr(8) : std::string();
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            // Included names are relative to the folder of the script that includes them.
            if (!appendScript(folder + name, out, depth + 1))
                return false;
            out += workingPathLine;
            continue;
        }
        if (out.size() + line.size() + 2 > kMaxFlattenedBytes)
            return false;
        out += line;
        out += "\r\n";
    }
    // The working path lines are added without a test, so this one catches a text they took past
    // the bound.
    return out.size() <= kMaxFlattenedBytes;
}

} // namespace

// Text already in out counts toward the 64 MiB, so writeUsedTemplateScripts, which passes one text
// for its scripts, gets one bound for all.
bool WorldEditor::appendScriptFile(const std::string& path, std::string& out)
{
    return appendScript(path, out, 0);
}

// Gives one line per template, then its children one level deeper. No names are remembered here: a
// template with two parents is listed under both.
void WorldEditor::writeTemplateTree(std::ostream& stream, IObjectTemplate* t, int depth)
{
    if (!t)
        return;
    std::string line;
    // The low eight bits of depth are the level, at four spaces each: depth 3 gives 12 spaces. Bit
    // 0x20000000 turns the indent off, and adding 1 per level carries it down to the children.
    if (!(depth & 0x20000000))
        line.append(static_cast<std::size_t>(std::max(depth, 0) & 0xFF) * 4, ' ');
    if (g_objectTemplateManager)
        line += g_objectTemplateManager->getTemplateTypeName(t->getClassId());
    line += " : ";
    appendPointerText(line, t);
    line += '\n';
    stream << line;
    // The bound is 64 levels: a template there gets its line but not its children, which ends a
    // ring of templates.
    if (!g_childTemplateNames || !g_objectTemplateManager || (depth & 0xFF) >= kMaxIncludeDepth * 4)
        return;
    for (int i = 0;; ++i) {
        const std::string name = g_childTemplateNames(t, i);
        if (name.empty())
            break;
        if (IObjectTemplate* child = g_objectTemplateManager->findTemplate(name))
            writeTemplateTree(stream, child, depth + 1);
    }
}

bool WorldEditor::writeTemplateTreeToFile(const std::string& name, const std::string& file)
{
    IObjectTemplate* t = g_objectTemplateManager ? g_objectTemplateManager->findTemplate(name) : nullptr;
    if (!t)
        return false;
    TextFile out;
    if (!out.open(file))
        return false;
    writeTemplateTree(out.text(), t, 0);
    return out.close();
}

} // namespace world
