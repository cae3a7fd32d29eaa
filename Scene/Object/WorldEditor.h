#pragma once
// The world editor: the editing operations on templates and placed objects
// that the world edit module offers. It saves a template with its children
// into the template's own script file, saves all templates and the placed
// objects of a level as console scripts, writes the spawn files under temp/,
// flattens template scripts into one file, lists and describes templates and
// objects, selects and deletes objects, keeps 128 named layers, and packs a
// folder into a zip archive or extracts one.
//
// Every file it writes is a plain path below the file manager's write root
// (the overlay folder, else the mod folder): absolute paths and ".."
// components are refused, a template name used as a file name holds no
// separator, and files are replaced whole (the file system writes a
// temporary file and renames it over the old one).

#include "Core/IRefCounted.h"
#include "Core/Math/Matrix.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

namespace world {

class IObject;
class IObjectTemplate;

// Names written during one save operation.
using SavedTemplateSet = std::unordered_set<std::string>;

// The names of a template's child templates (bundles answer them); "" past
// the last. The module that owns bundle templates sets it; without one no
// template has children here.
using ChildTemplateNameFunction = std::string (*)(IObjectTemplate* objectTemplate, int index);
void setChildTemplateNameFunction(ChildTemplateNameFunction function);
// The name of the template's child at the index through that function; ""
// past the last or without one.
std::string childTemplateNameOf(IObjectTemplate* objectTemplate, int index);

// Limits of archive extraction: entries above kMaxExtractedEntry bytes and
// archives with more than kMaxExtractedEntries entries are not extracted.
constexpr std::uint32_t kMaxExtractedEntry = 64u << 20;
constexpr std::size_t kMaxExtractedEntries = 65536;

struct EditorLayer {
    std::string name;
    bool hidden = false;
};

class WorldEditor {
public:
    static constexpr int kLayerCount = 128;

    WorldEditor();

    // --- saving ---------------------------------------------------------------------------
    // ObjectTemplate.save: only templates with saveInSeparateFile, into the
    // script file they were created from (else Objects/<name>.con, or
    // Objects/Effects/<name>/Effects.con for effects). The folder argument is
    // not used.
    bool saveTemplateToFile(IObjectTemplate* objectTemplate, const std::string& folder);
    // False when a save answered false (the text is then incomplete).
    bool saveTemplateTree(std::ostream& stream, IObjectTemplate* objectTemplate, SavedTemplateSet& saved);
    bool saveAllTemplates(const std::string& file);
    bool saveLevelObjects(const std::string& file, bool soldierSpawns, bool objectSpawns, bool controlPoints);
    bool saveTemplatesOfKinds(const std::string& file, bool soldierSpawns, bool objectSpawns, bool controlPoints);
    bool saveLevel(const std::string& objectsFile, const std::string& templatesFile);
    bool saveSpawnFiles();
    void saveSpawnFiles(bool soldierSpawns, bool objectSpawns, bool controlPoints);
    bool saveVehicleAssembly(IObjectTemplate* objectTemplate);
    bool saveTemporaryAssembly(IObjectTemplate* objectTemplate);
    bool saveSplitTemplate(const std::string& name);
    void saveAllEffectTemplates();
    // Flattens the scripts of the used templates (those below objects/) into
    // one file; a text past its bound writes nothing.
    bool writeUsedTemplateScripts(const std::string& file);
    // Appends the script's lines to out without remarks and empty lines,
    // with its includes expanded in place (at most 16 deep); every line ends
    // in a carriage return and line feed. False (out incomplete) when a
    // script is larger than 16 MiB or the text would pass 64 MiB.
    bool appendScriptFile(const std::string& path, std::string& out);
    void writeTemplateTree(std::ostream& stream, IObjectTemplate* objectTemplate, int depth);
    bool writeTemplateTreeToFile(const std::string& name, const std::string& file);
    // The console lines that rebuild the thing (its console-save interface).
    std::string getSaveText(core::IRefCounted* thing);

    // --- descriptions and listings --------------------------------------------------------------
    std::string describeTemplate(IObjectTemplate* objectTemplate);
    std::string describeObject(IObject* object);
    std::string listObjectsOfTemplate(IObjectTemplate* objectTemplate);
    std::string listMeshes();
    std::string listTextures();
    std::string listVehicleTemplates();

    // --- loading ---------------------------------------------------------------------------
    bool loadLevelObjects(const std::string& file, const std::string& folder);
    bool loadTemplates(const std::string& file, const std::string& folder);
    bool loadLevel(const std::string& objectsFile, const std::string& objectsFolder, const std::string& templatesFile,
                   const std::string& templatesFolder);

    // --- archives --------------------------------------------------------------------------
    // Extracts every file entry of the archive to the same path below the
    // write root; entries whose names climb out or are absolute are skipped.
    // The number of entries read whole.
    int extractArchive(const std::string& path);
    // Appends folder + name of every file of the folder (and, when recursive,
    // of its sub-folders not beginning with '.'); the list's length.
    int findFiles(const std::string& folder, std::vector<std::string>& list, bool recursive);
    // Adds the files of the folder to folder + ".zip" (those it does not hold
    // yet); option is the compression level (0 stored, 1..9, else the
    // default). The number of files added.
    int packFolder(const std::string& folder, bool recursive, int option);

    // --- layers ------------------------------------------------------------------------------
    int findLayer(const std::string& name) const;
    bool getLayerName(int index, std::string& name) const;
    void setActiveLayer(const std::string& name);
    void setActiveLayer(int index);
    void addLayer(const std::string& name);
    void removeLayer(const std::string& name);
    void renameLayer(const std::string& name, const std::string& newName);
    void hideLayer(const std::string& name);
    void showLayer(const std::string& name);
    void nextLayer();
    std::string listLayers() const;
    const std::string& getActiveLayerName() const { return m_activeLayerName; }
    int getActiveLayerIndex() const { return m_activeLayerIndex; }
    const EditorLayer& getLayer(int index) const { return m_layers[index]; }

    // --- objects -----------------------------------------------------------------------------
    IObject* getObjectByName(const std::string& name);
    IObjectTemplate* getTemplateByName(const std::string& name);
    bool selectObject(IObject* object, bool toggle);
    void deleteObject(IObject* object);
    void deleteTemplateObjects(IObjectTemplate* objectTemplate);
    void destroyAllObjects();
    void releaseAllTemplates();
    void sendObjectEvent(IObject* object, int code);
    math::Mat4 getViewTransform(IObject* object);
    void showDummySpheres();

    bool saveVehicles = false;
    bool unusedFlag = false;

private:
    EditorLayer m_layers[kLayerCount];
    std::string m_activeLayerName = "None";
    int m_activeLayerIndex = 0;
};

// The one world editor of the program.
WorldEditor& worldEditor();

// The file name rules of the editor: a path below the write root, and a
// template name that may stand as a file name.
bool isEditorWritePath(const std::string& path);
bool isPlainTemplateFileName(const std::string& name);

} // namespace world
