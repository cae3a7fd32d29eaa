#pragma once
// The free camera ("FreeCamera"): the camera a player controls when not in a
// soldier or vehicle: flying freely over the map (mode 1), following a team
// mate or watching the place where the player died (mode 6). It is its own
// controllable object and entry point.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/OwnCameraAnswers.h"
#include "Scene/Object/IEntryPoint.h"
#include "Scene/Object/IPlayerControlObject.h"

namespace io {
struct PlayerInputFrame;
}

namespace world {

constexpr int kClassIdFreeCameraTemplate = 38027;

class FreeCameraTemplate : public BundleTemplate {
public:
    FreeCameraTemplate();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    // Only the two fields of view.
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return TFCreateNotInGrid | TFPreCacheObject; }

    int m_unused = 1;
    float m_worldFOV = 1.2f;
    float m_insideFOV = 1.2f;

protected:
    ~FreeCameraTemplate() override = default;
};

// The free camera's tweak variables; created once.
void registerFreeCameraVars();

class FreeCamera : public Bundle, public OwnCameraAnswers, public IEntryPoint, public IPlayerControlObject {
public:
    explicit FreeCamera(FreeCameraTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int getRefCount() override { return Bundle::getRefCount(); }
    int release() override { return Bundle::release(); }
    void* queryInterface(int interfaceId) override;

    void onInitialize() override;
    void update(float dt, int flags) override;
    void destroy(bool calledDirectly) override;

    // ICamera (the rest as OwnCameraAnswers).
    math::Mat4 getViewTransformation(float dt) override;
    bool setViewMode(int mode, int unused, bool force) override;
    int getViewMode() override { return m_mode; }
    void resetToInside(bool force) override;
    float getFOV() override;

    // The free camera's own form of the mode switch: mode 6 watches the
    // object (or the one already watched, or a team mate).
    bool switchViewMode(int mode, IObject* watched);

    // IEntryPoint.
    bool isUsable() override { return true; }
    bool isEnterable() override { return true; }
    int getEntryKind() override { return 0; }
    IPlayerControlObject* getOwner() override { return this; }

    // IPlayerControlObject.
    IPlayer* getOccupingPlayer() override { return m_occupant; }
    bool isOccupied(bool) override { return m_occupant != nullptr; }
    int getTeam() override;
    IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return math::Vec3(); }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return -1; }
    int getInsideViewSubGeometry() override { return -1; }
    const std::vector<IObject*>& getPositionObjects() override { return m_noPositions; }
    bool seatPlayer(IPlayer* player, bool) override
    {
        enter(player);
        return player != nullptr;
    }
    bool unseatPlayer(IPlayer*) override
    {
        exit();
        return true;
    }
    bool unseatDeadPlayer(IPlayer*) override
    {
        exit();
        return true;
    }
    // The free camera is its own camera.
    IObject* getCamera() override { return this; }

    // The player gets in (false without one) and out.
    bool enter(IPlayer* player) override;
    void exit() override;
    // Forgets the watched object, then exits.
    void exitAndForgetWatched();

    void handlePlayerInput(IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags) override;

    int getSpectatedPlayerIndex() const { return m_spectated; }
    // The value the network state carries: the spectated team mate's index
    // (-1 none), so a client follows the same player.
    int getCameraValue() const { return m_spectated; }
    void setCameraValue(int value) { m_spectated = value < -1 ? -1 : value; }
    float getFollowTimer() const { return m_followTimer; }
    float getTargetDistance() const { return m_targetDistance; }
    float getCurrentSpeed() const { return m_currentSpeed; }
    IObject* getWatchedObject() const;
    // Picks the next team mate to spectate; false when there is none.
    bool chooseTeamMate();

protected:
    ~FreeCamera() override;

    void freeFlight(const io::PlayerInputFrame& record, float dt);
    math::Mat4 deathView(float dt);
    math::Mat4 followView();
    void setWatched(IObject* object);
    FreeCameraTemplate* freeTemplate() const;

    int m_mode = CVMInside;
    float m_followTimer = -1.0f;
    bool m_armed = true;
    bool m_toggleArmed = true;
    int m_spectated = -1;
    float m_currentSpeed = 1.0f;
    float m_speedThreshold = 1.0f;
    math::Mat4 m_viewTransformation;
    math::Vec3 m_baseDirection{0.0f, 0.0f, 1.0f};
    math::Quat m_deathDirection{0.0f, 0.0f, 0.0f, 1.0f};
    math::Vec3 m_focusPoint;
    float m_deathDistance = 0.0f;
    float m_targetDistance = 2.0f;
    math::Vec3 m_smoothedFocus;
    ObjectHandle* m_watched = nullptr;
    bool m_keepAboveTerrain = true;
    float m_pitchRate = 0.0f;
    float m_yawRate = 0.0f;
    float m_strafe = 0.0f;
    float m_throttle = 0.0f;
    float m_up = 0.0f;
    float m_down = 0.0f;
    IPlayer* m_occupant = nullptr;
    math::Vec3 m_followOffset;
    std::vector<IObject*> m_noPositions;
};

} // namespace world
