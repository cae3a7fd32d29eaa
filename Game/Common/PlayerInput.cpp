/*
 * Keeps a player's control values with a mask of valid slots and converts them to and from a
 * compact record. Six axes become 16-bit hundredths, and buttons become single bits in two words,
 * at positions that follow from the action number. Packing treats an invalid slot as zero, while
 * unpacking marks the carried slots valid.
 */
#include "Game/Common/PlayerInput.h"

#include <algorithm>
#include <cmath>

namespace game {

// Holds actions 8 to 49 and 62. The order does not affect the bits, but a number below 8 would
// make setButtonBit shift by a negative count.
const int kPackedButtons[kPackedButtonCount] = {
    32, 34, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 8, 31, 47,
    9,  10, 13, 12, 37, 38, 62, 36, 35, 39, 40, 41, 42, 11, 43, 44, 33, 45, 46, 49, 48,
};

namespace {

bool inRange(int index)
{
    return index >= 0 && index < kInputActionCount;
}

std::int16_t packValue(float v)
{
    const float x = v * 100.0f;
    // Tested before the clamp, which would let NaN through to an integer cast that has no defined
    // result.
    if (std::isnan(x))
        return 0;
    // Truncates towards zero: 0.257 gives 25 and -0.257 gives -25.
    return static_cast<std::int16_t>(std::trunc(std::clamp(x, -32767.0f, 32767.0f)));
}

void setButtonBit(PackedPlayerInput& p, int action, bool on)
{
    std::uint32_t& word = action < 40 ? p.buttons : p.moreButtons;
    // Action 32 is bit 24 of the first word, action 47 bit 7 of the second.
    const int bit = action < 40 ? action - 8 : action - 40;
    if (on)
        word |= 1u << bit;
    else
        word &= ~(1u << bit);
}

bool buttonBit(const PackedPlayerInput& p, int action)
{
    const std::uint32_t word = action < 40 ? p.buttons : p.moreButtons;
    const int bit = action < 40 ? action - 8 : action - 40;
    return (word >> bit) & 1u;
}

} // namespace

bool PlayerInput::isValid(int index) const
{
    // The range test comes first because it guards the array access; action 37 is bit 5 of word 1.
    return inRange(index) && ((valid[index >> 5] >> (index & 31)) & 1u);
}

void PlayerInput::setValid(int index, bool on)
{
    if (!inRange(index))
        return;
    if (on)
        valid[index >> 5] |= 1u << (index & 31);
    else
        valid[index >> 5] &= ~(1u << (index & 31));
}

bool PlayerInput::isPressed(int index) const
{
    return isValid(index) && values[index] > 0.5f;
}

void PlayerInput::setButton(int index, bool pressed)
{
    if (isValid(index))
        values[index] = pressed ? 1.0f : 0.0f;
}

void PlayerInput::setValue(int index, float value)
{
    if (isValid(index))
        values[index] = value;
}

float quantizeHundredths(float v)
{
    return static_cast<float>(packValue(v)) * 0.01f;
}

void PackedPlayerInput::pack(const PlayerInput& input)
{
    for (int i = 0; i < kInputAxisCount; ++i)
        packAxis(input, i);
    buttons = 0;
    moreButtons = 0;
    for (int action : kPackedButtons)
        if (input.isValid(action) && input.values[action] > 0.5f)
            setButtonBit(*this, action, true);
    flag = input.flag;
}

void PackedPlayerInput::unpack(PlayerInput& input) const
{
    // Clears slots the record does not carry too, such as 6 and 7; their valid bits stay as they
    // were.
    for (float& v : input.values)
        v = 0.0f;
    for (int i = 0; i < kInputAxisCount; ++i)
        unpackAxis(input, i);
    for (int action : kPackedButtons) {
        input.setValid(action, true);
        input.values[action] = buttonBit(*this, action) ? 1.0f : 0.0f;
    }
    input.flag = flag;
}

void PackedPlayerInput::packAxis(const PlayerInput& input, int index)
{
    if (index < 0 || index >= kInputAxisCount)
        return;
    axes[index] = input.isValid(index) ? packValue(input.values[index]) : 0;
}

void PackedPlayerInput::unpackAxis(PlayerInput& input, int index) const
{
    if (index < 0 || index >= kInputAxisCount)
        return;
    input.setValid(index, true);
    input.values[index] = static_cast<float>(axes[index]) * 0.01f;
}

bool PackedPlayerInput::operator==(const PackedPlayerInput& o) const
{
    for (int i = 0; i < kInputAxisCount; ++i)
        if (axes[i] != o.axes[i])
            return false;
    // The sequence counts, so equal controls with different sequences compare unequal.
    return sequence == o.sequence && buttons == o.buttons && moreButtons == o.moreButtons && flag == o.flag;
}

} // namespace game
