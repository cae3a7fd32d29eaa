#pragma once
// The program's string-id table: a name gives a 16-bit id, made on its first
// use, and the id gives the name back. Names compare exactly. Main thread
// only.

#include <cstdint>
#include <string>

namespace core {

class StringIdTable {
public:
    // No name gets this id: the answer when the table is full.
    static constexpr std::uint16_t kNoId = 0xFFFF;

    // The name's id, made when the name is new.
    static std::uint16_t getId(const std::string& name);
    // The name of an id; empty for an id no name has.
    static std::string getName(std::uint16_t id);
};

} // namespace core
