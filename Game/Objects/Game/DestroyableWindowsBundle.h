#pragma once
// DestroyableWindowsBundle ("DestroyableWindowsBundle"): a bundle whose parts
// are windows that break one by one when hit and all at once in a blast. The
// bundle keeps the state of up to 32 windows in one mask (bit n set: window
// n is intact), restores them all together after its template's respawn
// delay, and its network state carries the mask to the clients. The template
// picks the break effect of a window by the window's size, found by name (a
// missing effect template gives no effect).

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/IDestroyableWindowsBundle.h"

#include <cstdint>
#include <string>

namespace game {

class DestroyableWindow;

class DestroyableWindowsBundleTemplate : public world::BundleTemplate, public IDestroyableWindowsBundleTemplateAccess {
public:
    // The restore event the bundle posts to itself.
    static constexpr int kEventRestore = 29;

    DestroyableWindowsBundleTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    std::uint32_t getDefaultFlags() const override { return world::TFSaveInSeparateFile; }
    bool saveConsoleLines(std::ostream& stream) override;

    void setRespawnDelay(float value) override;
    float getRespawnDelay() override { return m_respawnDelay; }
    void setEffectTemplateBaseName(const std::string& value) override;
    std::string getEffectTemplateBaseName() override { return m_effectTemplateBaseName; }
    void setClientHitDetection(bool value) override { m_clientHitDetection = value; }
    bool getClientHitDetection() override { return m_clientHitDetection; }
    void setNumWindows(int value) override { m_numWindows = value; }
    int getNumWindows() const { return m_numWindows; }
    // Kept as given when every component is finite.
    void setWindowSizeVector(const math::Vec3& value) override;
    math::Vec3 getWindowSizeVector() const { return m_windowSizeVector; }

    // The size class (0 to 2) of a window's horizontal size and height.
    void sizeClassOf(const math::Vec3& size, int& horizontal, int& vertical) const;
    // The break effect of a window of that collision box size, looked up by
    // name once it exists; null while there is none.
    world::IObjectTemplate* getBreakEffectTemplate(const math::Vec3& size);
    // The effect's name for size classes i and j: the base name then "iXj".
    std::string breakEffectName(int horizontal, int vertical) const;

protected:
    ~DestroyableWindowsBundleTemplate() override;

private:
    float m_respawnDelay = -1.0f;
    bool m_clientHitDetection = true;
    int m_numWindows = 0;
    math::Vec3 m_windowSizeVector{0.2f, 1.0f, 1.8f};
    std::string m_effectTemplateBaseName = "e_destroyableWindow_";
    // Resolved effect templates by size class (3 i + j), held by id so a
    // deleted template is never reached.
    int m_breakEffectIds[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class DestroyableWindowsBundle : public world::Bundle, public world::IDestroyableWindowsBundle {
public:
    explicit DestroyableWindowsBundle(DestroyableWindowsBundleTemplate* objectTemplate);

    // The bundle's initialisation, then every window intact.
    void initialize() override;
    // Only the windows react to hits: false, nothing done.
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    // The restore event brings every window back, then the bundle's
    // handling.
    void handleEvent(int event, int a, int b) override;
    void onInitialize() override;
    // Back from the object cache whole, as a new bundle: a restore posted
    // before went with the handle the cache cut, so the next is armed.
    void restoreFromObjectCache() override;

    std::uint32_t getWindowMask() override { return m_windowMask; }
    // Applies a mask to the windows (bit n of the mask for the window of
    // index n & 31).
    void setBrokenWindows(std::uint32_t mask) override;
    int getNumWindows() override;
    // Clears the window's bit and applies the mask.
    void breakWindow(DestroyableWindow* window);

    std::uint32_t getAppliedMask() const { return m_appliedMask; }
    bool isRestorePending() const { return m_restorePending; }

protected:
    ~DestroyableWindowsBundle() override = default;

private:
    DestroyableWindowsBundleTemplate* windowsTemplate() const;
    // Posts the restore after the respawn delay on the server.
    void armRestore();

    std::uint32_t m_windowMask = 0xFFFFFFFFu;
    std::uint32_t m_appliedMask = 0;
    bool m_restorePending = false;
};

// The object's window bundle, or null.
DestroyableWindowsBundle* asWindowsBundle(world::IObject* object);

} // namespace game
