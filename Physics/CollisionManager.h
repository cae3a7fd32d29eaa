#pragma once
// The collision manager: owns every collision mesh of the game world. Object
// templates register mesh names; the manager keeps one template per geometry
// of a mesh file, loads the meshes a level really uses at the end of the
// level load (or at once without deferred loading), hands out per-object
// instances, applies their sub-geometry switches once per physics step and
// carries the collision debug settings.

#include "Core/EventManager.h"
#include "Physics/CollisionMeshFile.h"
#include "Physics/ICollisionManager.h"

#include <map>

namespace io {
class ConsoleMethodList;
}

namespace physics {

class CollisionManager final : public core::RefCounted<ICollisionManager>, public core::IEventHandler {
public:
    // Programme switches, both off: look for "<file>.new" first, and convert
    // old mesh files to version 8 and end the program after loading.
    static constexpr bool kNewFileSwitch = false;
    static constexpr bool kExportSwitch = false;
    // The event "ECPhysicsEDrawDebugPrimitives" of the physics channel.
    static constexpr int kEventDrawDebugPrimitives = 1;

    CollisionManager();

    void* queryInterface(int interfaceId) override;

    void resetDebugSettings() override;
    void setUseDeferredLoading(bool value) override { m_useDeferredLoading = value; }
    bool getUseDeferredLoading() override { return m_useDeferredLoading; }
    void registerCollisionMesh(const std::string& name) override;
    CollisionMeshTemplate* findCollisionMesh(const std::string& name) override;
    ICollisionMesh* createCollisionMesh(const std::string& name, int geometry) override;
    void removeCollisionMesh(const std::string& name) override;
    void queueGeometrySelection(CollisionMesh* mesh) override;
    void applyGeometrySelections() override;
    void drawHeightmapDebug(std::vector<Vec3>& lines, int cells) override;
    void setDebugGeometry(std::uint8_t value) override { m_debugGeometry = value; }
    void setActiveLod(int type) override { m_activeLod = type; }
    void setDebugRadius(float radius) override { m_debugRadius = radius; }
    void setSpareFlag1(bool value) override { m_flags[0] = value; }
    void setDrawMeshes(bool value) override { m_flags[1] = value; }
    void setDrawBoundingBoxes(bool value) override { m_flags[2] = value; }
    void setDrawPivots(bool value) override { m_flags[3] = value; }
    void setSpareFlag2(bool value) override { m_flags[4] = value; }
    void setDrawListA(bool value) override { m_flags[5] = value; }
    void setDrawListB(bool value) override { m_flags[6] = value; }
    void setDrawSoldierMesh(bool value) override { m_flags[7] = value; }
    void setDrawPrimitives(bool value) override { m_flags[8] = value; }
    void setSpareFlag3(bool value) override { m_flags[9] = value; }
    void drawDebugMeshesAround() override;
    void addDebugLine(const Vec3& a, const Vec3& b, std::uint32_t colour) override;
    void addDebugTriangle(const Vec3& a, const Vec3& b, const Vec3& c, std::uint32_t colour) override;
    void getNameOfObjectInFocus() override;
    void updateFlagsOfObjectInFocus(std::uint32_t setFlags, std::uint32_t clearFlags) override;
    void setSleepCounterOfObjectInFocus(int counter) override;
    void identityRotateObjectInFocus() override;
    void rotateObjectInFocusAroundAxis(unsigned axis, float angle) override;
    void rotateObjectInFocusAroundVector(const Vec3& axis, float angle) override;
    void attachActiveToObjectInFocus() override;
    void buildDebugCollisionMeshes() override;
    void releaseDebugMeshes() override;
    void drawObjectDebug(world::IObject* object) override;

    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // Read access for the debug drawing and for checks.
    int getActiveLod() const { return m_activeLod; }
    std::uint8_t getDebugGeometry() const { return m_debugGeometry; }
    float getDebugRadius() const { return m_debugRadius; }
    // The ten debug flag bytes in their order (spare, meshes, boxes, pivots,
    // spare, list A, list B, soldier mesh, primitives, spare).
    bool getDebugFlag(int index) const { return m_flags[index]; }
    std::size_t getPendingSelectionCount() const { return m_pending.size(); }
    const std::vector<Vec3>& getDebugLinePoints() const { return m_linePoints; }
    const std::vector<Vec3>& getDebugTrianglePoints() const { return m_trianglePoints; }
    // The templates of a registered name (empty slots are null); null when
    // the name is not registered.
    const CollisionGeometries* getGeometries(const std::string& name) const;
    std::size_t getMeshCount() const { return m_meshes.size(); }

    void onPreLoad();
    void onPostLoad();

private:
    ~CollisionManager() override;

    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Registry = std::map<std::string, CollisionGeometries, NoCase>;

    // Some geometry of the mesh was asked for since the level load began.
    static bool isInUse(const CollisionGeometries& geometries);
    void load(const std::string& name, CollisionGeometries& geometries);
    bool openAndRead(const std::string& fileName, CollisionGeometries& geometries);
    void exportMesh(const std::string& fileName, const CollisionGeometries& geometries);
    world::IObject* findObjectInFocus();

    Registry m_meshes;
    // The event name is removed by the object that registered it.
    bool m_ownsEventName = false;
    std::vector<SharedHandleRef<ICollisionMesh>> m_pending;
    bool m_useDeferredLoading = true;
    int m_activeLod = 0;
    std::uint8_t m_debugGeometry = 0;
    float m_debugRadius = 200.0f;
    bool m_flags[10] = {};
    std::vector<Vec3> m_linePoints;
    std::vector<std::uint32_t> m_lineColours;
    std::vector<Vec3> m_trianglePoints;
    std::vector<std::uint32_t> m_triangleColours;
    // Names already reported as unregistered by createCollisionMesh.
    std::map<std::string, bool, NoCase> m_reportedUnknown;
};

// The collisionManager console commands, added to a module's command list.
void addCollisionManagerCommands(io::ConsoleMethodList& list);

} // namespace physics
