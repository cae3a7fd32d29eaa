#pragma once
// One value of a script event's argument tuple as the game code hands it to
// the script host: an integer, a float, a text, a player (by index), an
// object, a tuple of such values or nothing. The host turns a player into the player's script object
// and an object into its wrapper. An object is held weakly: one that is gone
// by the time the event is dispatched is passed as nothing.

#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game {

class ScriptValue {
public:
    enum class Kind : std::uint8_t { Int, Float, Text, Player, Object, None, Tuple };

    // A plain integer (implicit: an argument list of numbers reads as it is
    // written).
    ScriptValue(int value) : m_number(value) {}
    static ScriptValue real(double value)
    {
        ScriptValue v(Kind::Float, 0);
        v.m_real = value;
        return v;
    }
    static ScriptValue text(std::string value)
    {
        ScriptValue v(Kind::Text, 0);
        v.m_text = std::move(value);
        return v;
    }
    // A player by index; an index below 0 is no player.
    static ScriptValue player(int index) { return index < 0 ? none() : ScriptValue(Kind::Player, index); }
    static ScriptValue player(world::IPlayer* player) { return player ? ScriptValue::player(player->getIndex()) : none(); }
    static ScriptValue object(world::IObject* object)
    {
        if (!object)
            return none();
        ScriptValue v(Kind::Object, static_cast<int>(object->getObjectId()));
        v.m_handle = world::ObjectHandlePtr(object->getHandle());
        return v;
    }
    static ScriptValue none() { return ScriptValue(Kind::None, -1); }
    static ScriptValue tuple(std::vector<ScriptValue> items)
    {
        ScriptValue v(Kind::Tuple, 0);
        v.m_items = std::make_shared<const std::vector<ScriptValue>>(std::move(items));
        return v;
    }

    Kind kind() const { return m_kind; }
    double getReal() const { return m_real; }
    const std::string& getText() const { return m_text; }
    // The player index (-1 for none).
    int getPlayerIndex() const { return m_kind == Kind::Player ? m_number : -1; }
    // The object, null when none was given or it is gone.
    world::IObject* getObject() const { return m_handle.get(); }
    // The items of a tuple (none for any other kind).
    const std::vector<ScriptValue>& getItems() const
    {
        static const std::vector<ScriptValue> empty;
        return m_items ? *m_items : empty;
    }
    // The integer the value stands for in a record of the event: the number,
    // the player index, the object's id when it was given (-1 for nothing).
    int asInt() const { return m_number; }

private:
    ScriptValue(Kind kind, int number) : m_kind(kind), m_number(number) {}

    Kind m_kind = Kind::Int;
    int m_number = 0;
    double m_real = 0.0;
    std::string m_text;
    world::ObjectHandlePtr m_handle;
    std::shared_ptr<const std::vector<ScriptValue>> m_items;
};

using ScriptArguments = std::vector<ScriptValue>;

// The integers of the arguments (asInt of each), for records of the events.
inline std::vector<int> scriptArgumentInts(const ScriptArguments& arguments)
{
    std::vector<int> numbers;
    numbers.reserve(arguments.size());
    for (const ScriptValue& value : arguments)
        numbers.push_back(value.asInt());
    return numbers;
}

} // namespace game
