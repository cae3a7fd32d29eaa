/*
 * Converts between console text and the values that world commands take: templates, objects,
 * players and matrices. Each registered type pairs a reader, which parses a word and copies a
 * small proxy struct into the console's raw cell, with a writer that copies it out and appends
 * text. The lookups go through the global managers and give null while those are missing. The last
 * template word and the parsed matrices are kept in static storage, so this code belongs on the
 * main thread.
 */
#include "Scene/Object/WorldConsoleValues.h"

#include "Core/Math/Matrix.h"
#include "Core/StringUtils.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace world {

namespace {

// Keeps the last word looked up as a template even when the lookup fails, so that
// lastTemplateNameRead can still give the name.
std::string g_lastTemplateName;

// Copies bytes out of the cell, which avoids relying on its alignment or on an object living
// there. T must be trivially copyable.
template <class T>
T loadValue(const void* cell)
{
    T v;
    std::memcpy(static_cast<void*>(&v), cell, sizeof(T));
    return v;
}

template <class T>
void storeValue(void* cell, const T& v)
{
    // The cell must hold at least sizeof(T) bytes, which is the size each type is registered with.
    std::memcpy(cell, static_cast<const void*>(&v), sizeof(T));
}

bool isLeftOut(std::string_view text)
{
    return text == kArgumentLeftOut;
}

// --- readers and writers of the console types ---------------------------------

bool readTemplateProxy(const io::ConsoleType&, std::string_view text, void* cell)
{
    TemplateProxy p;
    if (isLeftOut(text))
        p.given = false;
    else
        p.objectTemplate = readTemplateWord(text);
    // An unknown name is stored as a null pointer with given still set, and the read succeeds; the
    // command then decides what a missing template means.
    storeValue(cell, p);
    return true;
}

void writeTemplateProxy(const io::ConsoleType&, const void* value, std::string& out)
{
    appendTemplateText(out, loadValue<TemplateProxy>(value).objectTemplate);
}

bool readNothing(const io::ConsoleType&, std::string_view, void*)
{
    // Refuses any text, which makes the raw template pointer types usable as results but not as
    // arguments.
    return false;
}

void writeTemplatePointer(const io::ConsoleType&, const void* value, std::string& out)
{
    // Registered for ConstTemplatePointer as well, so both structs must keep the same size and
    // layout.
    appendPointerText(out, loadValue<TemplatePointer>(value).objectTemplate);
}

bool readObjectProxy(const io::ConsoleType&, std::string_view text, void* cell)
{
    ObjectProxy p;
    if (isLeftOut(text))
        p.given = false;
    else
        p.object = readObjectWord(text);
    storeValue(cell, p);
    return true;
}

void writeObjectProxy(const io::ConsoleType&, const void* value, std::string& out)
{
    appendObjectText(out, loadValue<ObjectProxy>(value).object);
}

bool readPlainObjectProxy(const io::ConsoleType&, std::string_view text, void* cell)
{
    // This type has no given flag, so the left-out marker gets no special treatment and is looked
    // up like any other word.
    storeValue(cell, PlainObjectProxy{readObjectWord(text)});
    return true;
}

void writePlainObjectProxy(const io::ConsoleType&, const void* value, std::string& out)
{
    appendObjectText(out, loadValue<PlainObjectProxy>(value).object);
}

bool readPlayerProxy(const io::ConsoleType&, std::string_view text, void* cell)
{
    storeValue(cell, PlayerProxy{readPlayerWord(text)});
    return true;
}

void writePlayerProxy(const io::ConsoleType&, const void* value, std::string& out)
{
    appendPlayerText(out, loadValue<PlayerProxy>(value).player);
}

// A parsed matrix lives here until its command has run. Commands run one at a
// time on the main thread; a ring gives each argument of one command its own
// place.
math::Mat4 g_parsedMatrices[io::kMaxConsoleArguments];
// Index of the place the next matrix is parsed into.
unsigned g_nextParsedMatrix = 0;

bool readMat4Ref(const io::ConsoleType&, std::string_view text, void* cell)
{
    math::Mat4& slot = g_parsedMatrices[g_nextParsedMatrix];
    Mat4Ref ref;
    if (readMat4Text(text, slot)) {
        ref.matrix = &slot;
        // Moves on only after a successful parse, so a failed one uses up no place. After the last
        // place it wraps to 0 and the oldest matrix is overwritten.
        g_nextParsedMatrix = (g_nextParsedMatrix + 1) % io::kMaxConsoleArguments;
    }
    storeValue(cell, ref);
    // Unlike the proxies, a matrix that cannot be parsed fails the read itself.
    return ref.matrix != nullptr;
}

void writeMat4Ref(const io::ConsoleType&, const void* value, std::string& out)
{
    if (const math::Mat4* m = loadValue<Mat4Ref>(value).matrix)
        appendMat4Text(out, *m);
}

// The size must be that of the struct which the read and write functions copy, since they move
// exactly that many bytes.
io::ConsoleType makeType(const char* name, unsigned size, bool (*read)(const io::ConsoleType&, std::string_view, void*),
                         void (*write)(const io::ConsoleType&, const void*, std::string&))
{
    io::ConsoleType t;
    t.name = name;
    t.size = size;
    t.read = read;
    t.write = write;
    return t;
}

// A stream-like reading position over a text.
struct TextCursor {
    std::string_view text;
    std::size_t at = 0;

    // One character, white space skipped first as a stream does.
    bool skipCharacter()
    {
        skipBlanks();
        if (at >= text.size())
            return false;
        ++at;
        return true;
    }
    void skipBlanks()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
            ++at;
    }
    bool readFloat(float& value)
    {
        skipBlanks();
        std::size_t start = at;
        // std::from_chars does not accept a leading plus sign, so one is stepped over first.
        if (start < text.size() && text[start] == '+')
            ++start;
        const char* first = text.data() + start;
        const char* last = text.data() + text.size();
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec != std::errc() || result.ptr == first)
            return false;
        // The position moves past the number only on success; after a failure it stands at the
        // number's start.
        at = static_cast<std::size_t>(result.ptr - text.data());
        return true;
    }
};

} // namespace

void appendPointerText(std::string& out, const void* pointer)
{
    // The width of a 64-bit pointer; nothing parses it back.
    const auto bits = reinterpret_cast<std::uintptr_t>(pointer);
    static const char kDigits[] = "0123456789ABCDEF";
    // Goes from the top four bits down to the lowest, which always gives sixteen digits: 0x1F
    // becomes fourteen zeros followed by 1F.
    for (int shift = 60; shift >= 0; shift -= 4)
        out += kDigits[(bits >> shift) & 0xF];
}

void appendTemplateText(std::string& out, IObjectTemplate* objectTemplate)
{
    out += objectTemplate ? objectTemplate->getName() : std::string("NoObjectTemplate");
}

void appendObjectText(std::string& out, IObject* object)
{
    if (!object) {
        out += "NoObject";
        return;
    }
    const std::string& name = object->getName();
    if (!name.empty()) {
        out += name;
        return;
    }
    // An object without a name is written by its id, for example id17, a form that readObjectWord
    // turns back into an id lookup.
    out += "id";
    out += std::to_string(object->getObjectId());
}

void appendPlayerText(std::string& out, IPlayer* player)
{
    if (!player) {
        out += "NoPlayer";
        return;
    }
    out += player->getName();
    out += '(';
    out += std::to_string(player->getIndex());
    out += ')';
}

void appendMat4Text(std::string& out, const math::Mat4& matrix)
{
    for (int row = 0; row < 4; ++row) {
        out += '[';
        // Rows lie one after another in the array, so row 2 starts at element 8.
        io::appendConsoleFloats(out, &matrix.m[4 * row], 4);
        out += ']';
    }
}

IObjectTemplate* readTemplateWord(std::string_view text)
{
    const std::string_view word = io::consoleWord(text);
    // Stored before the checks below, so an empty word or a missing manager also replaces the
    // previous name.
    g_lastTemplateName.assign(word);
    if (!g_objectTemplateManager || word.empty())
        return nullptr;
    return g_objectTemplateManager->findTemplate(g_lastTemplateName);
}

IObject* readObjectWord(std::string_view text)
{
    const std::string_view word = io::consoleWord(text);
    if (!g_objectManager || word.empty())
        return nullptr;
    // "id" followed by a digit names an object by its id; any other word,
    // "idle_tank" among them, is a name.
    if (word.size() > 2 && core::compareNoCaseN(word.data(), "id", 2) == 0 && word[2] >= '0' && word[2] <= '9') {
        // For id42 the parse starts behind the two letters and yields 42. An id of 4294967296 does
        // not fit in 32 bits, so the parse reports an error and no object is returned.
        std::uint32_t id = 0;
        const char* first = word.data() + 2;
        const auto result = std::from_chars(first, word.data() + word.size(), id);
        if (result.ec != std::errc())
            return nullptr; // more digits than an id has
        return g_objectManager->getObjectById(id);
    }
    return g_objectManager->findObjectByName(std::string(word));
}

IPlayer* readPlayerWord(std::string_view text)
{
    const std::string_view word = io::consoleWord(text);
    if (!g_playerManager || word.empty())
        return nullptr;
    return g_playerManager->findPlayer(std::string(word));
}

bool readMat4Text(std::string_view text, math::Mat4& matrix)
{
    // Expects, for each row, one opening character, four numbers with one character between them
    // and one closing character, as in [1/0/0/0]. Which characters these are is not checked, but
    // blanks are skipped and cannot serve as separators.
    TextCursor cursor{text};
    // Numbers are collected here first, so a text that breaks off halfway leaves the caller's
    // matrix unchanged.
    float values[16];
    for (int row = 0; row < 4; ++row) {
        if (!cursor.skipCharacter())
            return false;
        for (int column = 0; column < 4; ++column) {
            if (column > 0 && !cursor.skipCharacter())
                return false;
            if (!cursor.readFloat(values[4 * row + column]))
                return false;
        }
        // The closing character of the last row may be missing.
        if (!cursor.skipCharacter() && row < 3)
            return false;
    }
    std::memcpy(matrix.m, values, sizeof(values));
    return true;
}

const std::string& lastTemplateNameRead()
{
    return g_lastTemplateName;
}

void registerWorldConsoleValueTypes()
{
    // Static because the registry is given the addresses of these entries, which must stay valid
    // after the function returns.
    static const io::ConsoleType kTypes[] = {
        makeType("world::IObjectTemplate_ptrproxy", sizeof(TemplateProxy), &readTemplateProxy, &writeTemplateProxy),
        makeType("IObjectTemplate*", sizeof(TemplatePointer), &readNothing, &writeTemplatePointer),
        makeType("const IObjectTemplate*", sizeof(ConstTemplatePointer), &readNothing, &writeTemplatePointer),
        makeType("world::IObject_ptrproxy", sizeof(ObjectProxy), &readObjectProxy, &writeObjectProxy),
        makeType("IObject_ptrproxy", sizeof(PlainObjectProxy), &readPlainObjectProxy, &writePlainObjectProxy),
        makeType("IPlayer*", sizeof(PlayerProxy), &readPlayerProxy, &writePlayerProxy),
        makeType("Mat4", sizeof(Mat4Ref), &readMat4Ref, &writeMat4Ref),
    };
    // A name that is already known keeps its present entry, so a repeated call registers nothing
    // twice.
    for (const io::ConsoleType& type : kTypes)
        if (!io::findConsoleType(type.name))
            io::registerConsoleType(&type);
}

} // namespace world
