#pragma once
// The console text of world objects, object templates, players and
// matrices: how console commands write these values in their answers and
// how a word of console text names one of them again.
//
//   object    its name, or "id" and its id (id42) when it has none; "NoObject"
//             for none. A word "id" followed by a digit names the object of
//             that id, any other word an object name.
//   template  its name; "NoObjectTemplate" for none.
//   player    its name and index, as Soldier(3); "NoPlayer" for none. Read
//             back by name.
//   Mat4      the four rows, each "[x/y/z/w]", with nothing between them.
//
// The value structs below are the console value types of the commands that
// take or give these values; registerWorldConsoleValueTypes enters them.

#include <string>
#include <string_view>

namespace math {
struct Mat4;
}

namespace world {

class IObject;
class IObjectTemplate;
class IPlayer;

// "world::IObjectTemplate_ptrproxy": a template by name. given is false when
// the argument was left out (an optional argument's default).
struct TemplateProxy {
    IObjectTemplate* objectTemplate = nullptr;
    bool given = true;
};
// "IObjectTemplate*" and "const IObjectTemplate*": written as the template's
// address; nothing reads them.
struct TemplatePointer {
    IObjectTemplate* objectTemplate = nullptr;
};
struct ConstTemplatePointer {
    IObjectTemplate* objectTemplate = nullptr;
};
// "world::IObject_ptrproxy" and "IObject_ptrproxy": an object by name or id.
struct ObjectProxy {
    IObject* object = nullptr;
    bool given = true;
};
struct PlainObjectProxy {
    IObject* object = nullptr;
};
// "IPlayer*": a player by name.
struct PlayerProxy {
    IPlayer* player = nullptr;
};
// "Mat4": a matrix too large for a console value cell. An argument points at
// storage of the reader's own that holds the parsed matrix until the command
// has run; a result points at the matrix the command read. Null when the
// text did not parse (the command then changes nothing).
struct Mat4Ref {
    const math::Mat4* matrix = nullptr;
};

// The default text of an optional object or template argument: read as "not
// given" (a console argument never holds a line end).
constexpr const char* kArgumentLeftOut = "\n";

// Writing.
void appendTemplateText(std::string& out, IObjectTemplate* objectTemplate);
void appendObjectText(std::string& out, IObject* object);
void appendPlayerText(std::string& out, IPlayer* player);
void appendMat4Text(std::string& out, const math::Mat4& matrix);
// An address, as the answers that show one write it.
void appendPointerText(std::string& out, const void* pointer);

// Reading one word of text (leading white space skipped). Null when nothing
// has that name or id, or when the manager that would know is missing.
IObjectTemplate* readTemplateWord(std::string_view text);
IObject* readObjectWord(std::string_view text);
IPlayer* readPlayerWord(std::string_view text);
// Four rows of one character, four numbers with one character between them
// and one character; the characters are not checked. False (and matrix
// unchanged) when a number is missing.
bool readMat4Text(std::string_view text, math::Mat4& matrix);

// The last template name the template reader took (process-wide).
const std::string& lastTemplateNameRead();

// Enters the value types above in the console's type table (once).
void registerWorldConsoleValueTypes();

} // namespace world

#include "IO/Console/ConsoleBinding.h"

QV_CONSOLE_TYPE_NAME(world::TemplateProxy, "world::IObjectTemplate_ptrproxy")
QV_CONSOLE_TYPE_NAME(world::TemplatePointer, "IObjectTemplate*")
QV_CONSOLE_TYPE_NAME(world::ConstTemplatePointer, "const IObjectTemplate*")
QV_CONSOLE_TYPE_NAME(world::ObjectProxy, "world::IObject_ptrproxy")
QV_CONSOLE_TYPE_NAME(world::PlainObjectProxy, "IObject_ptrproxy")
QV_CONSOLE_TYPE_NAME(world::PlayerProxy, "IPlayer*")
QV_CONSOLE_TYPE_NAME(world::Mat4Ref, "Mat4")
