#pragma once
// The level information every client receives as data block 2 when the
// server loads or unloads a level: game mode, level folder, map name, the
// map size the layout is chosen for, a flag, and the content key the
// client's content check answers for.

#include <cstdint>
#include <string>

namespace game {

struct LevelInformation {
    static constexpr int kBlockId = 2;
    static constexpr std::uint32_t kMaxGameModeLength = 32;
    static constexpr std::uint32_t kMaxDirectoryLength = 256;
    static constexpr std::uint32_t kMaxMapNameLength = 64;
    static constexpr std::uint32_t kMaxBytes = 367;

    std::string gameMode;
    std::string levelDirectory;
    std::string mapName;
    std::int32_t mapSize = 16;
    bool flag = true;
    std::int32_t contentKey = 0;

    // Back to the record of no level (the content key stays).
    void reset();
    // The block's bytes; the texts are cut to their fields.
    std::string write() const;
    // False, with the record unchanged, for a block that does not read.
    bool read(const std::uint8_t* data, std::uint32_t length);
};

} // namespace game
