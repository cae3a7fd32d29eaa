// The terrain script writer: "Heightdata.con" and the heightmap data files
// of the editable cluster.

#include "Physics/HeightmapClusterEditable.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "IO/File/Stream.h"
#include "Physics/IHeightmap.h"

#include <sstream>
#include <vector>

namespace physics {

namespace {

constexpr const char* kSaveFolderSetting = "Editor_LevelSavePath";
// Passed as the default to getString, so getting it back means the setting is absent. A missing
// repository produces the same text, and one comparison covers both cases.
constexpr const char* kMissingSetting = " ERROR ";

void writeScale(std::ostream& out, const Vec3& v)
{
    // Writes the three components as one slash-separated argument, for example 2/0.5/2.
    out << v.x << '/' << v.y << '/' << v.z;
}

} // namespace

std::string terrainCellSuffix(int x, int z)
{
    // Builds a file name suffix from the cell offsets: (-1, 2) gives L1D2, (1, 0) gives R1, and
    // the centre gives an empty string. The distance is a single character counted from '0', so it
    // is a digit for distances 1 to 9.
    std::string suffix;
    if (x < 0)
        suffix += 'L', suffix += static_cast<char>('0' - x);
    else if (x > 0)
        suffix += 'R', suffix += static_cast<char>('0' + x);
    if (z < 0)
        suffix += 'U', suffix += static_cast<char>('0' - z);
    else if (z > 0)
        suffix += 'D', suffix += static_cast<char>('0' + z);
    return suffix;
}

bool HeightmapClusterEditable::saveTerrainScript(const std::string& levelPath)
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    const std::string folderSetting =
        settings ? settings->getString(kSaveFolderSetting, kMissingSetting) : std::string(kMissingSetting);
    if (folderSetting == kMissingSetting) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Terrain script not saved: the setting " << kSaveFolderSetting
                                          << " names no save folder";
        return false;
    }
    if (!m_primary) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Terrain script not saved: the cluster has no primary heightmap";
        return false;
    }
    // The save folder prefixes only the names of files written to disk. The script text itself
    // refers to the data by level path alone.
    const std::string folder = folderSetting + "/";
    std::string path = levelPath;
    // An empty path stays empty, since adding a slash would turn the names into rooted ones.
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';

    bool dataSaved = true;
    // A failed data file is logged and remembered, but the remaining files are still written; the
    // failure surfaces in the return value.
    auto save = [&](bool ok, const std::string& file) {
        if (!ok) {
            dataSaved = false;
            QV_DEBUG_MESSAGE(core::DLLog, "") << "Terrain data file not saved: " << file;
        }
    };

    const int b = usedHalfSize();
    // The grid is centred on the primary: a half size of 1 gives 3 cells per side, from -1 to 1,
    // and 0 gives the primary alone.
    const int used = 2 * b + 1;
    std::ostringstream out;
    out << "heightmapcluster.create HeighmapCluster\n";
    out << "heightmapcluster.setClusterSize " << used << '\n';
    out << "heightmapcluster.setHeightmapSize " << getHeightmapSize() << '\n';
    out << '\n';
    out << "rem --- primary ---\n";
    // The heightmap commands act on the cluster's current heightmap, so each block of them has to
    // follow its own addHeightmap line.
    out << "heightmapcluster.addHeightmap Heightmap 0 0\n";
    int sx, sz;
    m_primary->getSize(sx, sz);
    out << "heightmap.setSize " << sx << ' ' << sz << '\n';
    out << "heightmap.setScale ";
    writeScale(out, m_primary->getScale());
    out << '\n';
    out << "heightmap.setBitResolution " << m_primary->getBitResolution() << '\n';
    // Written as 1 regardless of state for the primary, while the secondaries write their actual
    // flag.
    out << "heightmap.setModified 1\n";
    out << "heightmap.loadHeightData " << path << "HeightmapPrimary.raw\n";
    out << "heightmap.setMaterialScale " << m_primary->getMaterialScale() << '\n';
    out << "heightmap.loadMaterialData " << path << "HeightmapPrimary.mat\n";
    save(m_primary->saveHeightData(folder + path + "HeightmapPrimary.raw"), folder + path + "HeightmapPrimary.raw");
    save(m_primary->saveMaterialData(folder + path + "HeightmapPrimary.mat"),
         folder + path + "HeightmapPrimary.mat");
    if (used > 1) {
        out << '\n';
        out << "rem --- secondary ---\n";
    }
    // One scale is written for all secondaries; their own scales are not queried.
    const Vec3 secondaryScale = getSecondaryScale();
    for (int z = -b; z <= b; ++z) {
        out << '\n';
        for (int x = -b; x <= b; ++x) {
            // The centre cell is the primary, already written above. Cells without a heightmap add
            // no commands and no file.
            IHeightmap* hm = (x == 0 && z == 0) ? nullptr : getHeightmap(x, z);
            if (!hm)
                continue;
            const std::string name = path + "HeightmapSecondary_" + terrainCellSuffix(x, z);
            hm->getSize(sx, sz);
            out << "heightmapcluster.addHeightmap Heightmap " << x << ' ' << z << '\n';
            out << "heightmap.setSize " << sx << ' ' << sz << '\n';
            out << "heightmap.setScale ";
            writeScale(out, secondaryScale);
            out << '\n';
            out << "heightmap.setBitResolution " << hm->getBitResolution() << '\n';
            out << "heightmap.setModified " << (hm->isModified() ? 1 : 0) << '\n';
            out << "heightmap.loadHeightData " << name << ".raw\n";
            // Secondaries save height data only, with no material file or material scale.
            save(hm->saveHeightData(folder + name + ".raw"), folder + name + ".raw");
        }
    }
    out << '\n';
    out << "heightmapcluster.setSeaWaterLevel " << getSeaWaterLevel() << '\n';

    // The script is assembled in memory and written last in one call, so the data files are
    // already on disk if this step fails.
    const std::string text = out.str();
    const std::string scriptName = folder + path + "Heightdata.con";
    io::FileHandle file;
    bool written = file.open(scriptName, io::FileOpenMode::CreateAlways, io::FileAccess::Write) &&
                   file.write(text.data(), static_cast<std::uint32_t>(text.size())) == text.size();
    // close stands on the left so that it runs even after a failed open or write, and its own
    // failure also counts.
    written = file.close() && written;
    if (!written)
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Terrain script not saved: " << scriptName;
    return written && dataSaved;
}

} // namespace physics
