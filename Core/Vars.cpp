#include "Core/Vars.h"

#include "Core/StringUtils.h"
#include "Core/TextStoreBudget.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace core {

namespace {

struct Entry {
    int type = Vars::kTypeText;
    std::string name;
    math::Vec3 vec;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string text;
    Entry* next = nullptr;
    // Slots handed out for readers of another type than the entry's own;
    // each holds the entry's value converted, refreshed on every change.
    int* intView = nullptr;
    float* floatView = nullptr;
    math::Vec3* vecView = nullptr;
};

// The list lives for the whole run, so that the addresses handed out never
// dangle, including during static destruction.
Entry*& listHead()
{
    static Entry* head = nullptr;
    return head;
}

// Names and texts of all entries, so that text from scripts cannot grow
// the table without bound.
TextStoreBudget& budget()
{
    static TextStoreBudget* store = new TextStoreBudget("text tweak variables");
    return *store;
}

void setText(Entry& e, std::string text)
{
    budget().commit(e.text.size(), text.size());
    e.text = std::move(text);
}

Entry* findEntry(const char* name)
{
    if (!name)
        return nullptr;
    for (Entry* e = listHead(); e; e = e->next) {
        if (compareNoCase(e->name.c_str(), name) == 0)
            return e;
    }
    return nullptr;
}

Entry* addEntry(const char* name, int type)
{
    Entry* e = new Entry();
    e->type = type;
    e->name = name ? name : "";
    budget().commit(0, e->name.size(), true);
    e->next = listHead();
    listHead() = e;
    return e;
}

const char* skipSpace(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    return p;
}

// atoi: a numeric prefix after white space, a sign; 0 when none. Values out
// of range saturate.
int parseInt(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// One "%f": reads a float after white space; false when there is none.
bool scanFloat(const char*& p, float& out)
{
    const char* start = skipSpace(p);
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    if (end == start)
        return false;
    out = value;
    p = end;
    return true;
}

// "%f/%f/%f": the components read are stored; true only when all three were.
bool parseVec3Text(const char* text, math::Vec3& v)
{
    const char* p = text;
    float* parts[] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != '/')
                return false;
            ++p;
        }
        if (!scanFloat(p, *parts[i]))
            return false;
    }
    return true;
}

std::string textForm(const Entry& e)
{
    switch (e.type) {
    case Vars::kTypeInt:
        return formatString("%d", e.intValue);
    case Vars::kTypeFloat:
        return formatString("%f", static_cast<double>(e.floatValue));
    case Vars::kTypeVec3:
        return formatString("%f/%f/%f", static_cast<double>(e.vec.x), static_cast<double>(e.vec.y),
                            static_cast<double>(e.vec.z));
    default:
        return e.text;
    }
}

// Converts by value: a reader of another type sees what its own reader
// makes of the entry's text form (an int 3 reads as 3.0, a float 2.7 as 2,
// a Vec3 as its x component).
void refreshViews(Entry& e)
{
    if (!e.intView && !e.floatView && !e.vecView)
        return;
    const std::string form = textForm(e);
    if (e.intView)
        *e.intView = parseInt(form.c_str());
    if (e.floatView)
        *e.floatView = std::strtof(form.c_str(), nullptr);
    if (e.vecView) {
        *e.vecView = math::Vec3();
        parseVec3Text(form.c_str(), *e.vecView);
    }
}

// Parses text (when given) into the entry's own type.
bool parseInto(Entry& e, const char* text)
{
    if (text)
        setText(e, text);
    bool ok = true;
    switch (e.type) {
    case Vars::kTypeVec3:
        ok = parseVec3Text(e.text.c_str(), e.vec);
        break;
    case Vars::kTypeFloat:
        e.floatValue = std::strtof(e.text.c_str(), nullptr);
        break;
    case Vars::kTypeInt:
        e.intValue = parseInt(e.text.c_str());
        break;
    default:
        break;
    }
    refreshViews(e);
    return ok;
}

// A text-only entry takes the type it is first asked for.
void settleType(Entry& e, int type)
{
    if (e.type == Vars::kTypeText) {
        e.type = type;
        parseInto(e, nullptr);
    }
}

int* intSlot(Entry& e)
{
    if (e.type == Vars::kTypeInt)
        return &e.intValue;
    if (!e.intView)
        e.intView = new int(0);
    refreshViews(e);
    return e.intView;
}

float* floatSlot(Entry& e)
{
    if (e.type == Vars::kTypeFloat)
        return &e.floatValue;
    if (!e.floatView)
        e.floatView = new float(0.0f);
    refreshViews(e);
    return e.floatView;
}

math::Vec3* vecSlot(Entry& e)
{
    if (e.type == Vars::kTypeVec3)
        return &e.vec;
    if (!e.vecView)
        e.vecView = new math::Vec3();
    refreshViews(e);
    return e.vecView;
}

} // namespace

int* Vars::getInt(const char* name, int defaultValue)
{
    Entry* e = findEntry(name);
    if (!e) {
        e = addEntry(name, kTypeInt);
        e->intValue = defaultValue;
        return &e->intValue;
    }
    settleType(*e, kTypeInt);
    return intSlot(*e);
}

float* Vars::getFloat(const char* name, float defaultValue)
{
    Entry* e = findEntry(name);
    if (!e) {
        e = addEntry(name, kTypeFloat);
        e->floatValue = defaultValue;
        return &e->floatValue;
    }
    settleType(*e, kTypeFloat);
    return floatSlot(*e);
}

math::Vec3* Vars::getVec3(const char* name, const math::Vec3& defaultValue)
{
    Entry* e = findEntry(name);
    if (!e) {
        e = addEntry(name, kTypeVec3);
        e->vec = defaultValue;
        return &e->vec;
    }
    settleType(*e, kTypeVec3);
    return vecSlot(*e);
}

const char* Vars::getString(const char* name, const char* defaultValue)
{
    Entry* e = findEntry(name);
    if (!e) {
        if (!defaultValue)
            return "";
        e = addEntry(name, kTypeText);
        setText(*e, defaultValue);
        return e->text.c_str();
    }
    setText(*e, textForm(*e));
    return e->text.c_str();
}

std::string Vars::getString(const std::string& name)
{
    return getString(name.c_str(), "");
}

int Vars::readInt(const char* name)
{
    Entry* e = findEntry(name);
    if (!e)
        return 0;
    settleType(*e, kTypeInt);
    return *intSlot(*e);
}

float Vars::readFloat(const char* name)
{
    Entry* e = findEntry(name);
    if (!e)
        return 0.0f;
    settleType(*e, kTypeFloat);
    return *floatSlot(*e);
}

math::Vec3 Vars::readVec3(const char* name)
{
    Entry* e = findEntry(name);
    if (!e)
        return math::Vec3();
    settleType(*e, kTypeVec3);
    return *vecSlot(*e);
}

std::string Vars::readString(const char* name)
{
    Entry* e = findEntry(name);
    if (!e)
        return std::string();
    setText(*e, textForm(*e));
    return e->text;
}

bool Vars::assign(const char* name, const char* text, std::string* refusal)
{
    if (!name)
        return false;
    const std::size_t length = text ? std::strlen(text) : 0;
    Entry* e = findEntry(name);
    // Refused text changes nothing.
    const std::string refused =
        e ? budget().check(e->text.size(), length) : budget().check(0, std::strlen(name) + length, true);
    if (!refused.empty()) {
        if (refusal)
            *refusal = refused;
        return false;
    }
    if (!e) {
        e = addEntry(name, kTypeText);
        setText(*e, text ? text : "");
        return false;
    }
    return parseInto(*e, text ? text : "");
}

std::string Vars::set(const std::string& name, const std::string& text)
{
    std::string refusal;
    assign(name.c_str(), text.c_str(), &refusal);
    return refusal;
}

void Vars::setLimitsForTests(std::size_t maxValue, std::size_t maxTotal, std::size_t maxEntries)
{
    budget().setLimits(maxValue, maxTotal, maxEntries);
}

std::size_t Vars::storedText()
{
    return budget().total();
}

std::string Vars::list(const std::string& prefix)
{
    // Sort the list itself by name; the entries do not move.
    std::vector<Entry*> entries;
    for (Entry* e = listHead(); e; e = e->next)
        entries.push_back(e);
    std::stable_sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });
    listHead() = nullptr;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        (*it)->next = listHead();
        listHead() = *it;
    }

    std::string out;
    for (Entry* e : entries) {
        if (compareNoCaseN(e->name, prefix, prefix.size()) != 0)
            continue;
        setText(*e, textForm(*e));
        out += e->name;
        out += ' ';
        out += e->text;
        out += '\n';
    }
    return out;
}

int Vars::count()
{
    int n = 0;
    for (const Entry* e = listHead(); e; e = e->next)
        ++n;
    return n;
}

} // namespace core
