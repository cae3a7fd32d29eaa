#pragma once
// The mines the game reports, kept so that path finding avoids them: each
// mine waits until the game reports it settled, is then found on the
// navigation meshes (its own map first, circular mines also on the
// infantry's map), and the polygons of its danger zone are marked as mined
// (material 7) with counts, so that overlapping mines share polygons and a
// polygon gets its own material back when the last mine over it goes.
// The AI object makes one with path finding; it is then published to the
// game as "IAIMineManager" and is the library's mine manager (instance()).

#include "AI/Interface/IAIMineManager.h"
#include "AI/Main/PublishedInterface.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ai {

class IPathFinding;

// What the mine manager asks of the game and the library.
class MineManagerServices {
public:
    virtual ~MineManagerServices() = default;
    // Whether the game reports the mine object as settled.
    virtual bool isMineReady(int mineId) = 0;
    virtual double now() = 0;
    // The next 32-bit number of the AI random generator.
    virtual std::uint32_t nextRandom() = 0;
    // The path-finding map of mine map set 0 ("Infantry") or 1 (the first
    // other map); -1 when there is none.
    virtual int mapOfSet(int set) = 0;
};

class MineManager final : public PublishedInterface<IAIMineManager, published::kMineManager> {
public:
    static constexpr double kUpdateInterval = 0.5;
    static constexpr int kMaxPendingPerSet = 64;
    static constexpr int kMinedMaterial = 7;

    MineManager(MineManagerServices* services, IPathFinding* pathFinding);
    ~MineManager() override;

    // The first mine manager made and not yet destroyed; null when none.
    static MineManager* instance() { return s_instance; }
    // The path-finding service the placements ask (made after the mine
    // manager at init).
    void setPathFinding(IPathFinding* pathFinding) { m_pathFinding = pathFinding; }

    void initMap(int map, int areaCount) override;
    void reset() override { m_nextUpdateTime = -1000000000.0; }
    void update() override;
    void removeMine(int mineId) override;
    void addMine(int kind, int mineId, const math::Mat4& transform, float size) override;
    const std::vector<int>& getMarkedPolygons(int map, int area) override;
    const math::Vec3& getMineLocation(int mineId, int& area, int& polygon) override;

    int getPendingCount() const { return static_cast<int>(m_pendingMines.size()); }
    bool isPlaced(int mineId) const { return m_placedMines.count(mineId) != 0; }

private:
    struct MineRecord {
        int id = 0;
        int kind = 0;
        math::Mat4 transform;
        float radius = 0.0f;
        math::Vec3 wedgeA;
        math::Vec3 wedgeB;
    };
    struct MinePlacement {
        int set = 0;
        int area = -1;
        int polygon = -1;
        math::Vec3 point;
        std::vector<int> polygons;
    };
    struct Marks {
        int countFirst = 0;
        int countSecond = 0;
        int material = 0; // the polygon's own material
    };
    struct AreaMarks {
        std::map<int, Marks> table;
        std::vector<int> polygons;
    };

    // Finds the mine on the set's map: its position, then the fallback
    // points. False when none lies on the mesh.
    bool locate(const MineRecord& mine, int set, bool forwardProbe, MinePlacement& placement);
    bool place(const MineRecord& mine);
    void mark(int set, int area, int polygon, bool first);
    void unmark(int set, int area, int polygon, bool first);
    AreaMarks* areaOf(int set, int area);

    static MineManager* s_instance;

    MineManagerServices* m_services;
    IPathFinding* m_pathFinding;
    double m_nextUpdateTime = -1000000000.0;
    std::vector<AreaMarks> m_areaMarks[2];
    std::map<int, MineRecord> m_pendingMines;
    std::map<int, std::vector<MinePlacement>> m_placedMines;
    math::Vec3 m_emptyPosition;
    std::vector<int> m_noPolygons;
};

} // namespace ai
