/*
 * Gives each distinct bone name a lasting index, its position in a growing list. Lookups go
 * through a map keyed by the name with A to Z lowered, while the list keeps the spelling entered
 * first: after "Spine", asking for "SPINE" returns the same index, and that index still reads
 * "Spine".
 */
#include "Animation/BoneAnimation/BoneNameTable.h"

#include <unordered_map>
#include <vector>

namespace anim {

namespace {

// Indices run from 0 to 32766, so each fits a signed 16-bit value and -1 stays free for failure.
constexpr int kMaxNames = 32767;

// The names by index, and an index by folded name so that a lookup does not
// walk the whole table.
struct BoneNameTable {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::int16_t> byFolded;
    const std::string invalid = "Invalid bone name index";
};

BoneNameTable& table()
{
    static BoneNameTable* instance = new BoneNameTable; // lives until the program ends
    return *instance;
}

std::string folded(const std::string& name)
{
    std::string key = name;
    for (auto& ch : key)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + 32);
    return key;
}

} // namespace

std::int16_t getOrAddBoneNameIndex(const std::string& name)
{
    BoneNameTable& t = table();
    std::string key = folded(name);
    const auto found = t.byFolded.find(key);
    if (found != t.byFolded.end())
        return found->second;
    if (static_cast<int>(t.names.size()) >= kMaxNames)
        return -1;
    const auto index = static_cast<std::int16_t>(t.names.size());
    t.names.push_back(name);
    t.byFolded.emplace(std::move(key), index);
    return index;
}

std::int16_t findBoneNameIndex(const std::string& name)
{
    const BoneNameTable& t = table();
    const auto found = t.byFolded.find(folded(name));
    return found == t.byFolded.end() ? std::int16_t{-1} : found->second;
}

// The reference to a real name holds only until another name is added, as growing the list may
// move its strings.
const std::string& getBoneName(int index)
{
    const BoneNameTable& t = table();
    if (index < 0 || index >= static_cast<int>(t.names.size()))
        return t.invalid;
    return t.names[static_cast<std::size_t>(index)];
}

int getBoneNameCount()
{
    return static_cast<int>(table().names.size());
}

} // namespace anim
