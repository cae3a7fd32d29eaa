#pragma once
// A player's controls: one value per input action with a mask of the actions
// a record carries, and the compact form in which clients send them.

#include <cstdint>

namespace game {

enum InputAction : int {
    PIYaw = 0, PIPitch, PIRoll, PIThrottle, PIMouseLookX, PIMouseLookY, PICameraX, PICameraY,
    PIFire, PIAction, PIUse, PIMouseLook, PIAltSprint, PISprint,
    PIWeaponSelect1, PIWeaponSelect2, PIWeaponSelect3, PIWeaponSelect4, PIWeaponSelect5, PIWeaponSelect6,
    PIWeaponSelect7, PIWeaponSelect8, PIWeaponSelect9,
    PIPositionSelect1, PIPositionSelect2, PIPositionSelect3, PIPositionSelect4, PIPositionSelect5,
    PIPositionSelect6, PIPositionSelect7, PIPositionSelect8,
    PIAltFire, PIReload, PISelectFunc, PIDrop, PIToggleCameraMode, PIToggleCamera, PILie, PICrouch,
    PICameraMode1, PICameraMode2, PICameraMode3, PICameraMode4, PISelectPrimWeapon, PISelectSecWeapon,
    PIToggleWeapon, PIToggleFireRate, PIFlareFire, PINextItem, PIPrevItem,
    PIRadio1, PIRadio2, PIRadio3, PIRadio4, PIRadio5, PIRadio6, PIRadio7, PIRadio8,
    PIScreenShot, PIToolTip, PISayAll, PISayTeam, PICommunication, PIShowScoreBoard,
    PINone = 64,
};

constexpr int kInputActionCount = 64;
constexpr int kInputAxisCount = 6;

struct PlayerInput {
    float values[kInputActionCount] = {};
    std::uint32_t valid[2] = {};
    std::uint32_t extra[2] = {};
    bool flag = false;

    bool isValid(int index) const;
    void setValid(int index, bool on);
    // index below 64, slot valid and value above 0.5.
    bool isPressed(int index) const;
    // Both change only a valid slot and ignore an index outside 0..63.
    void setButton(int index, bool pressed);
    void setValue(int index, float value);
};

// v x 100 clamped to +-32767 and truncated, times 0.01.
float quantizeHundredths(float v);

struct PackedPlayerInput {
    int sequence = 0;
    std::int16_t axes[kInputAxisCount] = {};
    std::uint32_t buttons = 0;     // bit (i - 8): action i, 8..39
    std::uint32_t moreButtons = 0; // bit (i - 40): action i, 40..63
    bool flag = false;

    // The sequence is left as it is.
    void pack(const PlayerInput& input);
    void unpack(PlayerInput& input) const;
    void packAxis(const PlayerInput& input, int index);
    void unpackAxis(PlayerInput& input, int index) const;
    bool operator==(const PackedPlayerInput& other) const;
};

// The actions the packed form carries, in packing order.
constexpr int kPackedButtonCount = 43;
extern const int kPackedButtons[kPackedButtonCount];

} // namespace game
