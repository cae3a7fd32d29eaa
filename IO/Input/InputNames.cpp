/*
 * Converts input actions, device types, flags, axes, buttons, keys and hat positions between their
 * numbers and their names, and makes both known to the console. The name tables at the top serve
 * both directions: the append functions go from number to name and the parse functions from name
 * to number, while the print, stream and wide-string forms are thin wrappers around these. A parse
 * function that fails returns false but still stores a fallback value, so callers must look at the
 * result to tell the two apart. The last part wraps the pairs for the console and registers the
 * action tables as script constants.
 */
#include "IO/Input/InputNames.h"

#include "Core/StringUtils.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/IConsole.h"

#include <istream>
#include <ostream>

namespace io {

namespace {

// Pairs a name with its value for the sets where the position in the table cannot serve as the
// value, because the values have gaps or are single bits.
struct KeyName {
    const char* name;
    int value;
};

// Names in value order: the position is the value.
const char* const kPlayerInputNames[] = {
    "PIYaw", "PIPitch", "PIRoll", "PIThrottle",
    "PIMouseLookX", "PIMouseLookY", "PICameraX", "PICameraY",
    "PIFire", "PIAction", "PIUse", "PIMouseLook",
    "PIAltSprint", "PISprint", "PIWeaponSelect1", "PIWeaponSelect2",
    "PIWeaponSelect3", "PIWeaponSelect4", "PIWeaponSelect5", "PIWeaponSelect6",
    "PIWeaponSelect7", "PIWeaponSelect8", "PIWeaponSelect9", "PIPositionSelect1",
    "PIPositionSelect2", "PIPositionSelect3", "PIPositionSelect4", "PIPositionSelect5",
    "PIPositionSelect6", "PIPositionSelect7", "PIPositionSelect8", "PIAltFire",
    "PIReload", "PISelectFunc", "PIDrop", "PIToggleCameraMode",
    "PIToggleCamera", "PILie", "PICrouch", "PICameraMode1",
    "PICameraMode2", "PICameraMode3", "PICameraMode4", "PISelectPrimWeapon",
    "PISelectSecWeapon", "PIToggleWeapon", "PIToggleFireRate", "PIFlareFire",
    "PINextItem", "PIPrevItem", "PIRadio1", "PIRadio2",
    "PIRadio3", "PIRadio4", "PIRadio5", "PIRadio6",
    "PIRadio7", "PIRadio8", "PIScreenShot", "PIToolTip",
    "PISayAll", "PISayTeam", "PICommunication", "PIShowScoreBoard",
    "PINone",
};

// The order is binding here too: GIMenu is 0, GIAltEnter 32 and GINone 75. GINone must stay last,
// because parseAction takes the last entry as the "none" value; a name inserted in the middle
// renumbers all that follow.
const char* const kGameInputNames[] = {
    "GIMenu", "GIToggleConsole", "GIEscape", "GIUp",
    "GIDown", "GILeft", "GIRight", "GIPageUp",
    "GIPageDown", "GIRightShift", "GILeftShift", "GILeftCtrl",
    "GIRightCtrl", "GILeftAlt", "GIRightAlt", "GIOk",
    "GIAltOk", "GICancel", "GIScreenShot", "GITogglePause",
    "GIMouseLookX", "GIMouseLookY", "GISayAll", "GISayTeam",
    "GISaySquad", "GIMouseWheelUp", "GIMouseWheelDown", "GIQuit",
    "GITab", "GIEnter", "GIDelete", "GIBack",
    "GIAltEnter", "GITacticalComm", "GIRadioComm", "GIMapSize",
    "GIMapZoom", "GIMenuSelect0", "GIMenuSelect1", "GIMenuSelect2",
    "GIMenuSelect3", "GIMenuSelect4", "GIMenuSelect5", "GIMenuSelect6",
    "GIMenuSelect7", "GIMenuSelect8", "GIMenuSelect9", "GIYes",
    "GINo", "GIAutoAccept", "GICreateSquad", "GIJoinSquad",
    "GISelectSquad", "GIToggleFreeCamera", "GIHotRankUp", "GIShowScoreboard",
    "GIVoipUseLeaderChannel", "GI3dMap", "GISelectAll", "GIDeselectAll",
    "GILeader", "GIVoipPushToTalk", "GIShowUnlock", "GIScript1",
    "GIScript2", "GIScript3", "GIScript4", "GIScript5",
    "GIScript6", "GIScript7", "GIScript8", "GIScript9",
    "GIScript10", "GIScript11", "GIScript12", "GINone",
};

// The values have gaps (83 is followed by 86), so lookups search the table in place of indexing
// it. Both directions take the first match, so a value or name entered twice would resolve to the
// earlier row.
const KeyName kKeyNames[] = {
    {"IDKey_Escape", 1}, {"IDKey_1", 2}, {"IDKey_2", 3},
    {"IDKey_3", 4}, {"IDKey_4", 5}, {"IDKey_5", 6},
    {"IDKey_6", 7}, {"IDKey_7", 8}, {"IDKey_8", 9},
    {"IDKey_9", 10}, {"IDKey_0", 11}, {"IDKey_Minus", 12},
    {"IDKey_Equals", 13}, {"IDKey_Backspace", 14}, {"IDKey_Tab", 15},
    {"IDKey_Q", 16}, {"IDKey_W", 17}, {"IDKey_E", 18},
    {"IDKey_R", 19}, {"IDKey_T", 20}, {"IDKey_Y", 21},
    {"IDKey_U", 22}, {"IDKey_I", 23}, {"IDKey_O", 24},
    {"IDKey_P", 25}, {"IDKey_LeftBracket", 26}, {"IDKey_RightBracket", 27},
    {"IDKey_Enter", 28}, {"IDKey_LeftCtrl", 29}, {"IDKey_A", 30},
    {"IDKey_S", 31}, {"IDKey_D", 32}, {"IDKey_F", 33},
    {"IDKey_G", 34}, {"IDKey_H", 35}, {"IDKey_J", 36},
    {"IDKey_K", 37}, {"IDKey_L", 38}, {"IDKey_Semicolon", 39},
    {"IDKey_Apostrophe", 40}, {"IDKey_Grave", 41}, {"IDKey_LeftShift", 42},
    {"IDKey_Backslash", 43}, {"IDKey_Z", 44}, {"IDKey_X", 45},
    {"IDKey_C", 46}, {"IDKey_V", 47}, {"IDKey_B", 48},
    {"IDKey_N", 49}, {"IDKey_M", 50}, {"IDKey_Comma", 51},
    {"IDKey_Period", 52}, {"IDKey_Slash", 53}, {"IDKey_RightShift", 54},
    {"IDKey_Multiply", 55}, {"IDKey_LeftAlt", 56}, {"IDKey_Space", 57},
    {"IDKey_Capital", 58}, {"IDKey_F1", 59}, {"IDKey_F2", 60},
    {"IDKey_F3", 61}, {"IDKey_F4", 62}, {"IDKey_F5", 63},
    {"IDKey_F6", 64}, {"IDKey_F7", 65}, {"IDKey_F8", 66},
    {"IDKey_F9", 67}, {"IDKey_F10", 68}, {"IDKey_Numlock", 69},
    {"IDKey_ScrollLock", 70}, {"IDKey_Numpad7", 71}, {"IDKey_Numpad8", 72},
    {"IDKey_Numpad9", 73}, {"IDKey_Subtract", 74}, {"IDKey_Numpad4", 75},
    {"IDKey_Numpad5", 76}, {"IDKey_Numpad6", 77}, {"IDKey_Add", 78},
    {"IDKey_Numpad1", 79}, {"IDKey_Numpad2", 80}, {"IDKey_Numpad3", 81},
    {"IDKey_Numpad0", 82}, {"IDKey_Decimal", 83}, {"IDKey_OEM_102", 86},
    {"IDKey_F11", 87}, {"IDKey_F12", 88}, {"IDKey_F13", 100},
    {"IDKey_F14", 101}, {"IDKey_F15", 102}, {"IDKey_Kana", 112},
    {"IDKey_Convert", 121}, {"IDKey_NoConvert", 123}, {"IDKey_Yen", 125},
    {"IDKey_NumpadEquals", 141}, {"IDKey_PrevTrack", 144}, {"IDKey_At", 145},
    {"IDKey_Colon", 146}, {"IDKey_Underline", 147}, {"IDKey_Kanji", 148},
    {"IDKey_Stop", 149}, {"IDKey_Ax", 150}, {"IDKey_Unlabeled", 151},
    {"IDKey_NextTrack", 153}, {"IDKey_NumpadEnter", 156}, {"IDKey_RightCtrl", 157},
    {"IDKey_Mute", 160}, {"IDKey_Calculator", 161}, {"IDKey_PlayPause", 162},
    {"IDKey_MediaStop", 164}, {"IDKey_VolumeDown", 174}, {"IDKey_VolumeUp", 176},
    {"IDKey_WebHome", 178}, {"IDKey_NumpadComma", 179}, {"IDKey_Divide", 181},
    {"IDKey_PrintScreen", 183}, {"IDKey_RightAlt", 184}, {"IDKey_Pause", 197},
    {"IDKey_Home", 199}, {"IDKey_ArrowUp", 200}, {"IDKey_PageUp", 201},
    {"IDKey_ArrowLeft", 203}, {"IDKey_ArrowRight", 205}, {"IDKey_End", 207},
    {"IDKey_ArrowDown", 208}, {"IDKey_PageDown", 209}, {"IDKey_Insert", 210},
    {"IDKey_Delete", 211}, {"IDKey_LeftWin", 219}, {"IDKey_RightWin", 220},
    {"IDKey_AppMenu", 221}, {"IDKey_Power", 222}, {"IDKey_Sleep", 223},
    {"IDKey_Wake", 227}, {"IDKey_WebSearch", 229}, {"IDKey_WebFavorites", 230},
    {"IDKey_WebRefresh", 231}, {"IDKey_WebStop", 232}, {"IDKey_WebForward", 233},
    {"IDKey_WebBack", 234}, {"IDKey_MyComputer", 235}, {"IDKey_Mail", 236},
    {"IDKey_MediaSelect", 237}, {"IDKey_Unknown", 255},
};

// Indexed by value like the action names: IDTMouse is 1 and IDTKeyboard 3.
const char* const kDeviceTypeNames[] = {"IDTUndefined", "IDTMouse", "IDTGameController", "IDTKeyboard"};
const char* const kPovNames[] = {"IDPOV_0", "IDPOV_1", "IDPOV_2"};

// The flag names with their values (one device each, and the two masks).
const KeyName kFlagNames[] = {
    {"IDFNone", 0}, {"IDFMouse", 1}, {"IDFKeyboard", 2}, {"IDFGameController_0", 4},
    {"IDFGameController_1", 8}, {"IDFGameController_2", 16}, {"IDFGameController_3", 32},
    {"IDFGameController_4", 64}, {"IDFGameController_5", 128}, {"IDFGameController_6", 256},
    {"IDFGameController_7", 512}, {"IDFAll", -1},
};

// Takes the array by reference so that its length is deduced; passing a plain pointer does not
// compile, which keeps a wrong count from reaching nameAt or findName.
template <std::size_t N>
constexpr int countOf(const char* const (&)[N])
{
    return static_cast<int>(N);
}

// Null stands for "no such name", for negative values as well as those past the end. With the 65
// player names, 64 gives PINone and 65 gives null.
const char* nameAt(const char* const* names, int count, int value)
{
    return value >= 0 && value < count ? names[value] : nullptr;
}

// Exact, case-sensitive search; the index found is the value itself, and -1 means no match.
int findName(const char* const* names, int count, std::string_view word)
{
    for (int v = 0; v < count; ++v)
        if (word == names[v])
            return v;
    return -1;
}

// A word of at most two characters that is a decimal integer.
bool shortNumber(std::string_view word, int& n)
{
    // The sign counts towards the two characters: "12" and "-5" are accepted, "-12" is refused.
    // The limit also keeps the sum below at most 99, so it cannot overflow.
    if (word.empty() || word.size() > 2)
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (word[0] == '+' || word[0] == '-') {
        negative = word[0] == '-';
        i = 1;
    }
    // A lone sign has no digits and is refused.
    if (i == word.size())
        return false;
    n = 0;
    for (; i < word.size(); ++i) {
        // n may already hold the digits read so far when this fails, so it is meaningful only when
        // the result is true.
        if (word[i] < '0' || word[i] > '9')
            return false;
        n = n * 10 + (word[i] - '0');
    }
    if (negative)
        n = -n;
    return true;
}

// The action readers: a name, an alias of "none", or a short number that
// the writer names.
bool parseAction(const char* const* names, int count, std::string_view word, int& value,
                 std::initializer_list<const char*> noneAliases)
{
    // Relies on both action tables ending with their "none" entry: 64 for player input, 75 for
    // game input.
    const int none = count - 1;
    int v = findName(names, count, word);
    if (v < 0) {
        for (const char* alias : noneAliases)
            if (word == alias)
                v = none;
    }
    // Numbers are tried after names and aliases, and must lie within the table. For player input
    // "8" gives PIFire and "64" gives PINone, both with true; "65" and "-1" match nothing.
    if (v < 0) {
        int n = 0;
        if (shortNumber(word, n) && nameAt(names, count, n))
            v = n;
    }
    // An unknown word also stores "none"; only the result tells it from a word that really means
    // "none".
    value = v < 0 ? none : v;
    return v >= 0;
}

// A null name adds nothing, so an action number outside its table leaves the text unchanged.
void append(std::string& out, const char* name)
{
    if (name)
        out += name;
}

std::string_view readWord(std::istream& in, std::string& storage)
{
    // Extraction from a stream that has already ended or failed leaves the string untouched, so it
    // is cleared first; such a read then yields an empty word. The returned view points into
    // storage, which the caller must keep alive while using it.
    storage.clear();
    in >> storage;
    return storage;
}

} // namespace

// Null for a number outside the table, so the result needs a check before it is used as text.
const char* playerInputActionName(int value) { return nameAt(kPlayerInputNames, countOf(kPlayerInputNames), value); }
const char* gameInputActionName(int value) { return nameAt(kGameInputNames, countOf(kGameInputNames), value); }

void appendPlayerInputAction(std::string& out, int value) { append(out, playerInputActionName(value)); }
void appendGameInputAction(std::string& out, int value) { append(out, gameInputActionName(value)); }

void appendInputDeviceType(std::string& out, int value)
{
    const char* name = nameAt(kDeviceTypeNames, countOf(kDeviceTypeNames), value);
    out += name ? name : "IDTUndefined";
}

// Looks for an exact value and does not split a mask: 2 writes IDFKeyboard and -1 writes IDFAll,
// but 3, mouse and keyboard together, matches no row and ends as IDFNone.
void appendInputDeviceFlags(std::string& out, int value)
{
    for (const KeyName& f : kFlagNames)
        if (f.value == value) {
            out += f.name;
            return;
        }
    out += "IDFNone";
}

// The plain "None" for an unknown value is not a word parseInputDeviceAxes accepts, whereas
// "IDAxis_None" reads back as IDAxis_None.
void appendInputDeviceAxes(std::string& out, int value)
{
    if (value >= 0 && value <= 14) {
        out += "IDAxis_";
        out += std::to_string(value);
    } else if (value == IDAxis_None)
        out += "IDAxis_None";
    else
        out += "None";
}

// The value is a bit and not an index: 8 writes IDButton_3 and 8192 writes IDButton_13. Zero,
// several bits at once or a higher button write "None".
void appendInputDeviceButtons(std::string& out, std::uint32_t value)
{
    // Only the first fourteen buttons have a written name.
    for (int n = 0; n <= 13; ++n)
        if (value == (1u << n)) {
            out += "IDButton_";
            out += std::to_string(n);
            return;
        }
    out += "None";
}

// Keys without a row, such as 84, write "None", which parseInputDeviceKeys does not find; the key
// IDKey_Unknown has a row of its own.
void appendInputDeviceKeys(std::string& out, int value)
{
    for (const KeyName& k : kKeyNames)
        if (k.value == value) {
            out += k.name;
            return;
        }
    out += "None";
}

void appendInputDevicePov(std::string& out, int value)
{
    const char* name = nameAt(kPovNames, countOf(kPovNames), value);
    out += name ? name : "None";
}

namespace {

// T is deduced from the value and from the append function, and the two must agree; this is why
// printInputDeviceButtons keeps its unsigned parameter. The name is built first and sent in one
// output, so a field width set on the stream applies to the whole word.
template <class T>
void printWith(std::ostream& out, T value, void (*appendName)(std::string&, T))
{
    std::string text;
    appendName(text, value);
    out << text;
}

} // namespace

void printPlayerInputAction(std::ostream& out, int value) { printWith(out, value, &appendPlayerInputAction); }
void printGameInputAction(std::ostream& out, int value) { printWith(out, value, &appendGameInputAction); }
void printInputDeviceType(std::ostream& out, int value) { printWith(out, value, &appendInputDeviceType); }
void printInputDeviceFlags(std::ostream& out, int value) { printWith(out, value, &appendInputDeviceFlags); }
void printInputDeviceAxes(std::ostream& out, int value) { printWith(out, value, &appendInputDeviceAxes); }
void printInputDeviceButtons(std::ostream& out, std::uint32_t value)
{
    printWith(out, value, &appendInputDeviceButtons);
}
void printInputDeviceKeys(std::ostream& out, int value) { printWith(out, value, &appendInputDeviceKeys); }
void printInputDevicePov(std::ostream& out, int value) { printWith(out, value, &appendInputDevicePov); }

bool parsePlayerInputAction(std::string_view word, int& value)
{
    // Both aliases store PINone and return true, just as the word "PINone" does.
    return parseAction(kPlayerInputNames, countOf(kPlayerInputNames), word, value, {"PINumInput", "PINotInUse"});
}

bool parseGameInputAction(std::string_view word, int& value)
{
    return parseAction(kGameInputNames, countOf(kGameInputNames), word, value, {"GINumInput"});
}

// Unlike the action parsers this one takes names only: "1" fails and stores IDTUndefined.
bool parseInputDeviceType(std::string_view word, int& value)
{
    const int v = findName(kDeviceTypeNames, countOf(kDeviceTypeNames), word);
    value = v < 0 ? IDTUndefined : v;
    return v >= 0;
}

// Reads one flag name per word, with no way to combine several; "IDFAll" stores -1, which has each
// bit set.
bool parseInputDeviceFlags(std::string_view word, int& value)
{
    for (const KeyName& f : kFlagNames)
        if (word == f.name) {
            value = f.value;
            return true;
        }
    value = IDFNone;
    return false;
}

bool parseInputDeviceAxes(std::string_view word, int& value)
{
    // The fallback is set first, so the failing returns below leave IDAxis_0 behind.
    value = IDAxis_0;
    if (word == "IDAxis_None") {
        value = IDAxis_None;
        return true;
    }
    // substr(0, 7) accepts shorter words, but substr(7) throws on them; this test ensures that the
    // loop sees a word of at least seven characters.
    if (word.substr(0, 7) != "IDAxis_")
        return false;
    // Comparing with the written number refuses other spellings: "IDAxis_7" gives 7, while
    // "IDAxis_07" and a bare "IDAxis_" fail.
    for (int n = 0; n <= 14; ++n)
        if (word.substr(7) == std::to_string(n)) {
            value = n;
            return true;
        }
    return false;
}

bool parseInputDeviceButtons(std::string_view word, std::uint32_t& value)
{
    value = 0;
    if (word.substr(0, 9) != "IDButton_")
        return false;
    // Stores the button's bit: "IDButton_3" gives 8. The range goes to 31, further than the names
    // appendInputDeviceButtons writes, and the unsigned 1 keeps the shift by 31 defined.
    for (int n = 0; n <= 31; ++n)
        if (word.substr(9) == std::to_string(n)) {
            value = 1u << n;
            return true;
        }
    return false;
}

// Tries the table first, so the lower-case function keys are a fallback; appendInputDeviceKeys
// writes them back with the capital F.
bool parseInputDeviceKeys(std::string_view word, int& value)
{
    for (const KeyName& k : kKeyNames)
        if (word == k.name) {
            value = k.value;
            return true;
        }
    // The function keys also read in lower case: IDKey_f1 ... IDKey_f15.
    static const int kFunctionKeys[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88, 100, 101, 102};
    // The values are looked up because they do not run on: "IDKey_f10" takes entry 9, which is 68,
    // and "IDKey_f11" takes entry 10, which is 87.
    if (word.substr(0, 7) == "IDKey_f") {
        for (int n = 1; n <= 15; ++n)
            if (word.substr(7) == std::to_string(n)) {
                value = kFunctionKeys[n - 1];
                return true;
            }
    }
    value = IDKey_Unknown;
    return false;
}

// A failure stores IDPOV_0, the same value the word "IDPOV_0" gives, so the result must be
// checked.
bool parseInputDevicePov(std::string_view word, int& value)
{
    const int v = findName(kPovNames, countOf(kPovNames), word);
    value = v < 0 ? IDPOV_0 : v;
    return v >= 0;
}

bool parsePlayerInputAction(std::istream& in, int& value)
{
    std::string word;
    // word is declared here because readWord returns a view into it that must last through the
    // parse. At the end of the stream the word is empty, which gives PINone and false.
    return parsePlayerInputAction(readWord(in, word), value);
}

bool parseGameInputAction(std::istream& in, int& value)
{
    std::string word;
    return parseGameInputAction(readWord(in, word), value);
}

bool parsePlayerInputAction(std::u16string_view word, int& value)
{
    // The view is used only within this expression, so a temporary string made by the conversion
    // lives long enough; storing the view in a variable first would leave it dangling.
    return parsePlayerInputAction(std::string_view(core::toNarrow(std::u16string(word))), value);
}

bool parseGameInputAction(std::u16string_view word, int& value)
{
    return parseGameInputAction(std::string_view(core::toNarrow(std::u16string(word))), value);
}

// --- console value types -------------------------------------------------------

namespace {

// The console entries work on int, the button bits are unsigned. The casts here and in
// appendButtonsFromInt carry the same 32 bits both ways, so the top bit shows up as a negative int
// and comes back unchanged.
bool parseButtonsAsInt(std::string_view word, int& value)
{
    std::uint32_t v = 0;
    const bool ok = parseInputDeviceButtons(word, v);
    value = static_cast<int>(v);
    return ok;
}

// These wrappers swap the arguments: the console entries take the value first, the append
// functions take the text first.
void appendButtonsFromInt(int value, std::string& out) { appendInputDeviceButtons(out, static_cast<std::uint32_t>(value)); }
void appendPlayerInput(int value, std::string& out) { appendPlayerInputAction(out, value); }
void appendFlags(int value, std::string& out) { appendInputDeviceFlags(out, value); }
void appendAxes(int value, std::string& out) { appendInputDeviceAxes(out, value); }
void appendKeys(int value, std::string& out) { appendInputDeviceKeys(out, value); }

// Each entry ties a parser to its writer. The parser name is overloaded for views, streams and
// wide strings; the type of the field selects the string_view form.
const ConsoleEnumInfo kPlayerInputInfo{&parsePlayerInputAction, &appendPlayerInput};
const ConsoleEnumInfo kFlagsInfo{&parseInputDeviceFlags, &appendFlags};
const ConsoleEnumInfo kAxesInfo{&parseInputDeviceAxes, &appendAxes};
const ConsoleEnumInfo kButtonsInfo{&parseButtonsAsInt, &appendButtonsFromInt};
const ConsoleEnumInfo kKeysInfo{&parseInputDeviceKeys, &appendKeys};

} // namespace

void registerInputConsoleTypes()
{
    // Static because the registration below passes on their addresses, which must stay valid after
    // this function returns.
    static ConsoleType types[5];
    static bool made = false;
    // The types are built once, but a further call still registers all five again.
    if (!made) {
        made = true;
        makeConsoleEnumType(types[0], "io::PlayerInputMap", kPlayerInputInfo);
        makeConsoleEnumType(types[1], "InputDeviceFlags", kFlagsInfo);
        makeConsoleEnumType(types[2], "InputDeviceAxes", kAxesInfo);
        makeConsoleEnumType(types[3], "InputDeviceButtons", kButtonsInfo);
        makeConsoleEnumType(types[4], "InputDeviceKeys", kKeysInfo);
    }
    for (const ConsoleType& type : types)
        registerConsoleType(&type);
}

void defineInputConsoleConstants()
{
    defineConsoleConstant("c_Debug", "0");
    defineConsoleConstant("c_Xbox", "0");
    defineConsoleConstant("c_Release", "1");
    defineConsoleConstant("c_Win32", "1");
    defineConsoleConstant("c_DTDebug", "0");
    defineConsoleConstant("c_DTInfo", "1");
    defineConsoleConstant("c_DTWarning", "2");
    defineConsoleConstant("c_DTAssert", "3");
    defineConsoleConstant("c_DTError", "4");
    defineConsoleFloatConstant("c_CMMinFallTime", 0.001f);
    defineConsoleFloatConstant("c_CMNonRepetive", 10000.0f);
    defineConsoleFloatConstant("c_CMPushAndHold", 0.0f);
    defineConsoleFloatConstant("c_CMDoubleTap", 1000.0f);
    registerConsoleConstant("c_noAccess", 0);
    registerConsoleConstant("c_endUserAccess", 1);
    registerConsoleConstant("c_fullAccess", 2);
    registerConsoleConstant("c_totalAccess", 7);
    defineConsoleFloatConstant("c_NIGhostAlways", -1.0f);
    // Covers the whole table with its last entry, so c_PIFire is 8 and c_PINone is 64;
    // c_PINumInput below is a second name for that last value.
    for (int v = 0; v < countOf(kPlayerInputNames); ++v)
        registerConsoleConstant(std::string("c_") + kPlayerInputNames[v], v);
    registerConsoleConstant("c_PINumInput", PINone);
    // Scripts name GIAltEnter and the script actions by number.
    for (int v = 0; v < countOf(kGameInputNames); ++v) {
        // Skips 32 and the run from 63 to 74. GINone, at 75, lies after the run and is registered
        // as c_GINone.
        if (v == GIAltEnter || (v >= GIScript1 && v <= GIScript12))
            continue;
        registerConsoleConstant(std::string("c_") + kGameInputNames[v], v);
    }
}

} // namespace io
