#pragma once
// The player as the world reaches it (interface 50150): what the console
// commands, the console text of players and the cameras ask of a player. The players
// themselves belong to the game server; it implements this interface.

#include "Core/IRefCounted.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace math {
struct Vec3;
}

namespace world {

class IObject;
struct AbilityRecord;

constexpr int kIdPlayer = 50150;

// Bits of the player's flags word.
enum PlayerFlags : std::uint32_t {
    PFIsAi = 1,
    PFIsNetwork = 2,
};

// A pair of flag masks: {set, clear} for changeFlags, {required, forbidden}
// for hasFlags.
struct PlayerFlagMasks {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

// The kinds of support a player gives, and the point pools of his score.
enum SupportKind { SKRepair = 0, SKHeal = 1, SKAmmunition = 2, SKTeamChange = 3 };
enum ScorePool { SPHeal = 0, SPRepair = 1, SPReplenish = 2 };

// A player's unlock tables as the server hands them over: two lists of
// seven records of four values.
struct PlayerUnlockTables {
    std::array<std::array<std::int32_t, 4>, 7> lists[2] = {};
};

class IPlayer : public core::IRefCounted {
public:
    virtual const std::string& getName() = 0;
    virtual int getIndex() = 0;
    virtual int getClassId() = 0;
    // flags = (flags | set) & ~clear.
    virtual void changeFlags(PlayerFlagMasks setClear) = 0;
    // Every required bit set and no forbidden bit.
    virtual bool hasFlags(PlayerFlagMasks requiredForbidden) = 0;
    // The object the player controls, or null.
    virtual IObject* getVehicle() = 0;
    // Puts the player into the object at an input id (-1: none); false when
    // the change is refused.
    virtual bool setVehicle(IObject* object, int inputId, bool flag) = 0;
    virtual int getTeam() = 0;
    virtual bool isAlive() = 0;
    virtual IObject* getDefaultVehicle() = 0;
    // The camera object the player looks through, or null.
    virtual IObject* getCamera() = 0;
    // Sets the field-of-view target (0: the current camera's); a time of 0
    // applies it at once.
    virtual void setFieldOfView(float fieldOfView, float time) = 0;
    // The current field of view in radians (0 when the player has none).
    virtual float getFieldOfView() { return 0.0f; }
    // While set, the player's vehicle camera shows the fly-by view.
    virtual bool getFlyByFlag() = 0;
    // The index of the player the trace and death views follow.
    virtual int getFollowedPlayerIndex() = 0;
    virtual bool getIsSpectator() = 0;

    // What the game events carry and check of a player.
    // 0 or a squad id 1 to 9.
    virtual int getSquadId() = 0;
    virtual bool isSquadLeader() = 0;
    virtual bool isCommander() = 0;
    virtual int getProfileId() = 0;
    // The spawn group value ("sgr").
    virtual int getSpawnGroup() = 0;
    // The 16-bit id of the player's network object.
    virtual int getNetworkId() = 0;
    virtual int getKitIndex() = 0;
    virtual void setKitVariantFlag(bool flag) = 0;
    virtual int getTotalDogtagCount() = 0;
    virtual void setTotalDogtagCount(int count) = 0;
    // The two per-slot unlock values: by team, kit and slot; by team and
    // slot (slots 0 to 3).
    virtual int getKitSlotValue(int team, int kit, int slot) = 0;
    virtual void setKitSlotValue(int team, int kit, int slot, int value) = 0;
    virtual int getTeamSlotValue(int team, int slot) = 0;
    virtual void setTeamSlotValue(int team, int slot, int value) = 0;
    // The player state record: the radar value and the radar flag.
    virtual int getRadarValue() = 0;
    virtual bool getRadarFlag() = 0;
    virtual void setIsSpectator(bool spectator) = 0;
    virtual void setVoipOn(bool on) = 0;
    virtual void setVoipMuted(bool muted) = 0;
    virtual void setVoipSession(std::uint16_t session) = 0;
    // The player's voice number (0 for a class that keeps none).
    virtual std::uint16_t getVoipSession() const { return 0; }
    // The unlock tables: two lists of seven records of four values.
    virtual void setUnlockTables(const PlayerUnlockTables& tables) = 0;
    // The unlock counter; a rise on the local player is announced.
    virtual void setUnlockCounter(int value) = 0;
    // The unlock level of a kit's record word for a team (-1: none), and
    // its setter.
    virtual int getUnlockLevel(int kit, int team, int word) = 0;
    virtual void setUnlockLevel(int kit, int team, int word, int level) = 0;

    // What the player manager and the game logic read and set. A player
    // class that keeps no such state answers with these neutral values.
    // The setter keeps the old name when the new one is refused.
    virtual void setName(const std::string&) {}
    // A new player object takes the index it is created for.
    virtual void setIndex(int) {}
    virtual bool isInvitedToSquad(int) { return false; }
    // The player stands for an automatic controller.
    virtual bool isAutoController() { return false; }
    // Appends the mines the player knows of (his indicated mines); a player
    // that keeps none appends nothing.
    virtual void getKnownMines(std::vector<IObject*>& /*out*/) {}
    // The player is a bot of the server's own.
    virtual bool isAIPlayer() const { return false; }
    virtual bool isConnected() { return false; }
    // Marking a player connected stamps the connection time from the game
    // clock.
    virtual void setIsConnected(bool) {}
    // Game seconds of the last connection.
    virtual float getConnectTime() { return 0.0f; }
    // The keys of the score and rank orders, from the player's score record.
    struct ScoreKeys {
        int score = 0;
        int skillScore = 0;
        int deaths = 0;
        int rank = -1;
        int teamKills = 0;
    };
    virtual ScoreKeys getScoreKeys() { return ScoreKeys(); }
    // Marking a player not alive clears its per-life state.
    virtual void setIsAlive(bool) {}
    // The per-frame update, the per-round reset and the level-loaded
    // notification.
    virtual void update(float) {}
    virtual void resetForRound() {}
    virtual void onLevelLoaded() {}
    // Told when the player becomes this machine's player (nothing on a
    // dedicated server).
    virtual void onBecameLocalPlayer() {}
    // The tick from which the player may spawn.
    virtual void setSpawnTick(int) {}
    // The object the player returns to when it leaves a vehicle (its
    // soldier).
    virtual void setDefaultVehicle(IObject*) {}

    // Spawning, deaths and revives as the server's game logic drives them.
    // Team 0 is none; setTeam logs the change and raises the changed-team
    // game-logic event (false: refused). The spawn group is the "sgr" value.
    virtual bool setTeam(int) { return false; }
    virtual unsigned getSpawnTick() const { return 0; }
    virtual void setSgr(int) {}
    virtual bool setKitIndex(int) { return false; }
    virtual bool getKitVariantFlag() { return false; }
    virtual bool isManDown() const { return false; }
    virtual void setIsManDown(bool) {}
    // The tick at which the man-down state began (0 while not man down).
    virtual unsigned getManDownTick() const { return 0; }
    virtual void setSuicide(bool) {}
    // Seconds of game time of the last exit from an object.
    virtual void setLastExitTime(float) {}
    // The tick of the last ammunition exchange (0: none).
    virtual void setLastAmmoExchangeTick(int) {}
    // Seconds spent in a row outside the combat areas.
    virtual float getOutsideCombatAreaTime() const { return 0.0f; }
    virtual void setOutsideCombatAreaTime(float) {}
    // Bit n set: invited to squad n.
    virtual void setSquadInvites(std::uint32_t) {}
    // The player's free camera, or null; createFreeCamera makes it (false
    // when none could be made).
    virtual IObject* getFreeCamera() { return nullptr; }
    virtual bool createFreeCamera() { return false; }
    // The four per-slot unlock masks of a kit for a team.
    virtual void setKitUnlockMasks(int, int, const std::array<int, 4>&) {}

    // Unlocks: the table the player holds, the field-unlock points (the
    // unlock counter) and the field-unlock level of (kit, team, type).
    virtual const PlayerUnlockTables& getUnlockTables() const
    {
        static const PlayerUnlockTables none;
        return none;
    }
    virtual int getUnlockCounter() const { return 0; }
    virtual int getFieldUnlockLevel(int, int, int) { return 0; }
    virtual void setFieldUnlockLevel(int, int, int, int) {}

    // What the rules of damage, support and input read and set of a player
    // (neutral answers for a player class without such state). Game
    // seconds of the last exit from an object and of the last kit pick-up.
    virtual float getLastExitTime() const { return 0.0f; }
    virtual float getKitPickupTime() { return 0.0f; }
    virtual void setKitPickupTime(float) {}
    // Game seconds of the last support action of a kind (SupportKind).
    virtual void setSupportTime(int, float) {}
    // The score record's point pools (ScorePool): add, and take an amount
    // only when at least that much is there.
    virtual void addScorePoints(int, float) {}
    // The score record counts rounds fired with a weapon of the template id.
    virtual void countShot(int, int) {}
    virtual bool takeScorePoints(int, float) { return false; }
    // Counts a hit of a projectile fired by the launcher template.
    virtual void countProjectileHit(int, IObject*) {}
    virtual void showHitIndicator() {}
    // The index of the player who killed this one (an index + 256 marks a
    // team kill; -1 none); false when refused.
    virtual bool setKillerIndex(int) { return false; }
    virtual int getKillerIndex() const { return -1; }
    // Where the last hit that the player was shown came from, relative to
    // his vehicle (sent to his client with the hit notice).
    virtual void setMarkerDirection(const math::Vec3&) {}
    // The free camera's view flag.
    virtual bool isFreeCameraView() { return false; }
    virtual void flipFreeCameraView() {}
    virtual bool isUsingOverheadView() { return false; }
    // Squad and command membership as the squad manager sets it.
    virtual bool setSquadId(int) { return false; }
    virtual void setIsSquadLeader(bool) {}
    virtual void setIsCommander(bool) {}
    // Game seconds when the player last stopped commanding, and the minutes
    // after it during which he may not apply again.
    virtual double getCommanderBarTime() const { return 0.0; }
    virtual double getCommanderBarMinutes() const { return 0.0; }
    virtual void setCommanderBarMinutes(double) {}
    // Whether the player takes part in votes (counted as an eligible voter);
    // a player class without the choice answers true and ignores changes.
    virtual bool takesPartInVotes() { return true; }
    virtual void setTakesPartInVotes(bool) {}
    // The commander looks through the overhead camera; the flag his client
    // reports with it.
    virtual void setUsingOverheadView(bool) {}
    virtual void setOverheadViewFlag(bool) {}
    // Fire inputs: the flags handed to the weapons (1 fire, 2 alternative,
    // 4 flare) and the three pressed states.
    virtual void setFireFlags(int) {}
    virtual void setFireStates(bool, bool, bool) {}
    virtual void noteReloadRequest() {}
    virtual void setLastAction(int) {}

    // What kits and soldiers ask of the player who wears or controls them
    // (neutral answers for a player class without such state).
    // Whether the player may use the weapon (force: even one that is not
    // selectable now).
    virtual bool canSelectWeapon(IObject*, bool) { return true; }
    // The ability part of the unlock-list record: emptied when a kit is put
    // on, then merged from the kit's items.
    virtual void resetAbilityRecord() {}
    virtual void mergeAbilityRecord(const AbilityRecord&) {}
    // The flag a kit clears when it is put on (the third flag pair).
    virtual void setKitFlag(bool) {}
    // The input the weapons are handling (64: none).
    virtual int getCurrentInput() { return 64; }
    virtual void setCurrentInput(int) {}
    // The measured round trip in milliseconds.
    virtual int getPingMs() { return 0; }
    // A bot of the AI library.
    virtual bool isAiPlayer() { return false; }
    // The player's weapon bonus gives the gun sway stabilizer.
    virtual bool hasWeaponStabilizer() { return false; }
    // The weapon bonuses of the player's unlock record: extra magazines and
    // extra rounds per magazine for the weapons of one template name.
    struct WeaponBonus {
        std::int32_t unused = 0;
        std::int32_t extraMagazines = 0;
        std::int32_t extraMagazineSize = 0;
        std::string weaponTemplateName;
    };
    virtual const std::vector<WeaponBonus>& getWeaponBonuses()
    {
        static const std::vector<WeaponBonus> none;
        return none;
    }
    // The replenishing weapons' part of the unlock record: a strength bonus
    // (multiplies the replenishing strength when above 0) and the pause flag
    // (while set those weapons neither search nor replenish).
    virtual float getReplenishStrengthBonus() { return 0.0f; }
    virtual bool isReplenishPaused() { return false; }
    // The visibility value the camouflage sets: 0 hidden, 1.0 seen.
    virtual void setVisibilityValue(float) {}
    virtual float getVisibilityValue() { return 1.0f; }
    // Weapons may fill the player's magazines again (set for a new life,
    // cleared once a kit has been handed over).
    virtual bool hasRestockPermission() { return true; }
    // The player was resupplied at the tick.
    virtual void noteResupplied(unsigned /*tick*/, bool /*flag*/) {}
    // The player may not move for this long (seconds, from now).
    virtual void setNoMovementTime(float /*seconds*/) {}
    // True while that time runs.
    virtual bool isHeldStill() { return false; }

protected:
    ~IPlayer() override = default;
};

} // namespace world
