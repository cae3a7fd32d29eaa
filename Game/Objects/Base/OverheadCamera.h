#pragma once
// The overhead camera ("OverheadCamera"): a camera high above the map looking
// straight down, panned with the player's input (the commander's view). Its
// height follows the terrain under it.

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/OwnCameraAnswers.h"

namespace io {
struct PlayerInputFrame;
}

namespace world {

class IPlayer;

class OverheadCameraTemplate : public BundleTemplate {
public:
    OverheadCameraTemplate();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    // Writes nothing.
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return TFPreCacheObject; }

    int m_unused = 1;
    float m_fOV = 2.3f;
    float m_speed = 10.0f;
    float m_height = 160.0f;

protected:
    ~OverheadCameraTemplate() override = default;
};

// The overhead camera's tweak variable; created once.
void registerOverheadCameraVars();

class OverheadCamera : public Bundle, public OwnCameraAnswers {
public:
    explicit OverheadCamera(OverheadCameraTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int getRefCount() override { return Bundle::getRefCount(); }
    int release() override { return Bundle::release(); }
    void* queryInterface(int interfaceId) override;

    void initialize() override;
    void onInitialize() override;
    void setAbsolutePosition(const math::Vec3& position) override;
    void destroy(bool calledDirectly) override;

    // ICamera (the rest as OwnCameraAnswers).
    math::Mat4 getViewTransformation(float dt) override;
    bool setViewMode(int, int, bool) override { return true; }
    int getViewMode() override { return CVMChase; }
    void resetToInside(bool) override {}
    float getFOV() override;

    void handlePlayerInput(IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags);
    // Moves the camera by the velocities over dt; a negative dt stops it.
    void move(float velocityX, float velocityZ, float dt);

    const math::Vec3& getVelocity() const { return m_velocity; }
    void setZoomFactor(float zoom) { m_zoomFactor = zoom; }
    float getSpeedFactor() const { return m_zoomFactor; }
    // The panning speed limit: the template's speed times the speed factor.
    float getMaxSpeed() const;
    // A plain value kept for the game and carried by the network state.
    int getCameraValue() const { return m_cameraValue; }
    void setCameraValue(int value) { m_cameraValue = value; }

protected:
    ~OverheadCamera() override = default;

    OverheadCameraTemplate* overheadTemplate() const;

    float m_zoomFactor = 1.0f;
    math::Vec3 m_velocity;
    int m_cameraValue = 0;
};

} // namespace world
