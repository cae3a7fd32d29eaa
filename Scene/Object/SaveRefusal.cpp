/*
 * Keeps one pending refusal for the whole process. A second note left before the first is taken
 * replaces it, and taking the note empties the slot, so each is reported once.
 */
#include "Scene/Object/SaveRefusal.h"

namespace world {

namespace {

struct Note {
    bool set = false;
    std::string what;
    std::string property;
};

Note& note()
{
    static Note instance;
    return instance;
}

} // namespace

void noteSaveRefusal(const std::string& what, const std::string& property)
{
    Note& n = note();
    n.set = true;
    n.what = what;
    n.property = property;
}

bool takeSaveRefusal(std::string& what, std::string& property)
{
    Note& n = note();
    if (!n.set)
        return false;
    what = std::move(n.what);
    property = std::move(n.property);
    n = Note();
    return true;
}

} // namespace world
