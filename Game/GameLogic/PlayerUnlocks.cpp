// The player's unlocks: per team the selected-unlock table (by kit index),
// the field-unlock and unlock-level tables (by the key of the kit template
// the game logic names for team and kit), the unlock lists the server hands
// over, and the unlock counter.

#include "Game/GameLogic/Player.h"

#include "Core/EventManager.h"

namespace game {

namespace {

// HUD events posted to the local player.
constexpr int kPlayerUnlocksHudCategory = 2;
constexpr int kPlayerUnlocksChangedEvent = 48;
constexpr int kPlayerUnlocksCounterEvent = 49;

// Unlock records and the team slot rows are indexed with 0 to 3; the accessors test this before
// they touch the array.
bool playerUnlocksWordIndex(int word)
{
    return word >= 0 && word < 4;
}

// Selected-unlock records exist only for the kit indexes a player can
// choose.
bool playerUnlocksKitIndex(int kit)
{
    return kit >= 0 && kit <= Player::kMaxKitIndex;
}

// Without an event manager the event is dropped. Callers test isLocalPlayer first, so changes to
// other players raise nothing on the HUD.
void playerUnlocksPostHud(int eventId)
{
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(kPlayerUnlocksHudCategory, eventId, nullptr);
}

} // namespace

// Teams are numbered 1 and 2 but stored at 0 and 1. Another team number gives null, which has to
// be tested before the table is used.
Player::UnlockTable* Player::selectedTable(int team)
{
    return team == 1 || team == 2 ? &m_selectedUnlocks[team - 1] : nullptr;
}

Player::UnlockTable* Player::fieldTable(int team)
{
    return team == 1 || team == 2 ? &m_fieldUnlocks[team - 1] : nullptr;
}

Player::UnlockTable* Player::levelTable(int team)
{
    return team == 1 || team == 2 ? &m_unlockLevels[team - 1] : nullptr;
}

UnlockRecord* Player::keyedRecord(UnlockTable* table, int, int kit)
{
    // The kit template's key for (team, kit) comes from the game logic's
    // kit tables; until kits are loaded the kit index is its own key, as the
    // records made at construction are.
    return table ? table->find(kit) : nullptr;
}

// Null means either an invalid team or a kit without a record. Otherwise the pointer leads into
// the table itself, so writing through it changes the stored unlocks, as clearSelectedUnlocks
// does.
UnlockRecord* Player::getSelectedUnlocks(int kit, int team)
{
    UnlockTable* table = selectedTable(team);
    return table ? table->find(kit) : nullptr;
}

int Player::getSelectedUnlockWord(int kit, int team, int word)
{
    UnlockRecord* record = getSelectedUnlocks(kit, team);
    return record && playerUnlocksWordIndex(word) ? (*record)[word] : 0;
}

// Replaces all four words of the record at once. A kit or team out of range leaves everything as
// it was.
void Player::setSelectedUnlocks(int kit, int team, const UnlockRecord& words)
{
    if (!playerUnlocksKitIndex(kit))
        return;
    if (UnlockTable* table = selectedTable(team))
        table->at(kit) = words;
}

void Player::setSelectedUnlockBit(int kit, int team, int word, int bit, bool on)
{
    if (!playerUnlocksKitIndex(kit))
        return;
    UnlockTable* table = selectedTable(team);
    if (!table || !playerUnlocksWordIndex(word) || bit < 0 || bit > 31)
        return;
    // The word is changed as unsigned so that bit 31 needs no signed shift. Turning bit 3 on in 5
    // gives 13; turning bit 0 off after that gives 12.
    auto& value = reinterpret_cast<std::uint32_t&>(table->at(kit)[word]);
    value = on ? value | (1u << bit) : value & ~(1u << bit);
}

void Player::setSelectedUnlockWord(int kit, int team, int word, int value)
{
    if (!playerUnlocksKitIndex(kit))
        return;
    UnlockTable* table = selectedTable(team);
    if (table && playerUnlocksWordIndex(word))
        table->at(kit)[word] = value;
}

void Player::resetUnlockList()
{
    // The ability flags go back to their defaults together with the tables, and no HUD event is
    // posted.
    m_unlockList = PlayerUnlockList();
}

bool Player::hasFieldUnlock(int kit, int team, int word, int bit)
{
    UnlockRecord* record = keyedRecord(fieldTable(team), team, kit);
    if (!record || !playerUnlocksWordIndex(word) || bit < 0 || bit > 31)
        return false;
    // The bit was limited to 0 to 31 above because a shift by 32 or more is undefined. The
    // unsigned value keeps the sign bit from being copied down.
    return (static_cast<std::uint32_t>((*record)[word]) >> bit) & 1u;
}

int Player::getFieldUnlockWord(int kit, int team, int word)
{
    UnlockRecord* record = keyedRecord(fieldTable(team), team, kit);
    return record && playerUnlocksWordIndex(word) ? (*record)[word] : 0;
}

void Player::setFieldUnlockBit(int kit, int team, int word, int bit)
{
    UnlockRecord* record = keyedRecord(fieldTable(team), team, kit);
    if (!record || !playerUnlocksWordIndex(word) || bit < 0 || bit > 31)
        return;
    const std::uint32_t old = static_cast<std::uint32_t>((*record)[word]);
    const std::uint32_t mask = 1u << bit;
    (*record)[word] = static_cast<std::int32_t>(old | mask);
    // Only a bit that goes from 0 to 1 is news; setting it again posts nothing.
    if (!(old & mask) && isLocalPlayer())
        playerUnlocksPostHud(kPlayerUnlocksChangedEvent);
}

// Overwrites all 32 bits, so bits missing from value are lost, and unlike setFieldUnlockBit it
// posts no HUD event.
void Player::setFieldUnlockWord(int kit, int team, int word, int value)
{
    UnlockRecord* record = keyedRecord(fieldTable(team), team, kit);
    if (record && playerUnlocksWordIndex(word))
        (*record)[word] = value;
}

void Player::setUnlockTables(const world::PlayerUnlockTables& tables)
{
    // Only the tables part is replaced; the ability flags that updateProximityWarnings reads stay.
    // The event below goes out even when the new tables equal the old ones.
    m_unlockList.tables = tables;
    if (isLocalPlayer())
        playerUnlocksPostHud(kPlayerUnlocksChangedEvent);
}

int Player::getUnlockLevel(int kit, int team, int word)
{
    UnlockRecord* record = keyedRecord(levelTable(team), team, kit);
    if (!record || !playerUnlocksWordIndex(word))
        return -1;
    const std::uint32_t value = static_cast<std::uint32_t>((*record)[word]);
    // Counts the set bits upwards from bit 0 and stops at the first gap or at level 7. The word 11
    // (binary 1011) gives level 1, because bit 2 is clear; a word with bit 0 clear gives -1, the
    // same answer as a missing record.
    int level = -1;
    while (level < 7 && (value >> (level + 1)) & 1u)
        ++level;
    return level;
}

void Player::setUnlockLevel(int kit, int team, int word, int level)
{
    // The level as the unbroken run of set bits from bit 0 that
    // getUnlockLevel reads back; a level outside -1..7 is clamped.
    const int clamped = level < -1 ? -1 : (level > 7 ? 7 : level);
    // Level 2 stores 7 (binary 111), level 7 stores 255 and level -1 stores 0. The shift is at
    // most 8, so it cannot overflow.
    setUnlockLevelWord(kit, team, word, static_cast<int>((1u << (clamped + 1)) - 1u));
}

void Player::clearSelectedUnlocks(int kit, int team)
{
    // The record stays in the table with zeroed words; a kit without one is left alone.
    if (UnlockRecord* record = getSelectedUnlocks(kit, team))
        record->fill(0);
}

// Adds the other player's selected unlocks to this player's, bit by bit. Nothing is taken away,
// and the field-unlock and level tables are not touched.
void Player::mergeUnlockTables(const Player& other)
{
    for (int team = 0; team < 2; ++team) {
        const UnlockTable& theirs = other.m_selectedUnlocks[team];
        for (int kit = 0; kit <= kMaxKitIndex; ++kit) {
            // A clear bit in present marks a kit without a record on the other side, which has
            // nothing to give.
            if (!(theirs.present >> kit & 1u))
                continue;
            UnlockRecord& mine = m_selectedUnlocks[team].at(kit);
            for (int i = 0; i < 4; ++i)
                mine[i] |= theirs.records[kit][i];
        }
    }
}

void Player::setUnlockCounter(int value)
{
    // Compared before the store, since afterwards the old value is gone. A drop or an equal value
    // is stored silently.
    const bool rose = value > m_unlockCounter;
    m_unlockCounter = value;
    if (rose && isLocalPlayer())
        playerUnlocksPostHud(kPlayerUnlocksCounterEvent);
}

int Player::getUnlockLevelWord(int kit, int team, int word)
{
    UnlockRecord* record = keyedRecord(levelTable(team), team, kit);
    return record && playerUnlocksWordIndex(word) ? (*record)[word] : 0;
}

void Player::setUnlockLevelWord(int kit, int team, int word, int value)
{
    UnlockRecord* record = keyedRecord(levelTable(team), team, kit);
    // Without a record for the key the value is dropped, which holds for setUnlockLevel too.
    if (record && playerUnlocksWordIndex(word))
        (*record)[word] = value;
}

int Player::getTeamSlotValue(int team, int slot)
{
    // The 0 for an invalid team or slot cannot be told from a stored 0.
    return (team == 1 || team == 2) && playerUnlocksWordIndex(slot) ? m_teamSlotValues[team - 1][slot] : 0;
}

void Player::setTeamSlotValue(int team, int slot, int value)
{
    if ((team == 1 || team == 2) && playerUnlocksWordIndex(slot))
        m_teamSlotValues[team - 1][slot] = value;
}

} // namespace game
