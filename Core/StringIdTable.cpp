/*
 * Hands out ids through a map from name to id and a vector from id to name, both filled only by
 * getId.
 */
#include "Core/StringIdTable.h"

#include <unordered_map>
#include <vector>

namespace core {

namespace {

struct StringIdTableData {
    std::unordered_map<std::string, std::uint16_t> ids;
    std::vector<std::string> names;
};

StringIdTableData& stringIdTableData()
{
    static StringIdTableData data;
    return data;
}

} // namespace

std::uint16_t StringIdTable::getId(const std::string& name)
{
    StringIdTableData& data = stringIdTableData();
    const auto found = data.ids.find(name);
    if (found != data.ids.end())
        return found->second;
    // Ids run from 0 to 0xFFFE; with 65535 names stored, a new name gets kNoId, while known names
    // are still found above.
    if (data.names.size() >= kNoId)
        return kNoId;
    const auto id = static_cast<std::uint16_t>(data.names.size());
    data.names.push_back(name);
    data.ids.emplace(name, id);
    return id;
}

std::string StringIdTable::getName(std::uint16_t id)
{
    const StringIdTableData& data = stringIdTableData();
    return id < data.names.size() ? data.names[id] : std::string();
}

} // namespace core
