// The console-object property tree over a test console object with one
// property per type rule: item kinds and style flags, category rows,
// component categories, enumerations, the hook's phases, the 32-character
// cut of edited numbers, refreshes, read-only and the information text.

#include "LauncherTestSupport.h"

#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleQuery.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>

using launcher::CConsoleObjectTree;
using VivarUzuzedid::ISuperTreeItem;

namespace {

// Owner name of the fake properties; a command joins it to the property name, as in
// "ObjectTemplate.speed".
constexpr const char* kObject = "ObjectTemplate";

// A property of a given type name whose value is a text; with a range it
// reports it; names, when given, turn a number set into a name read back
// (an enumeration).
class FakeProperty final : public io::ConsoleMethod {
public:
    // Sets up a property that is read with no argument and set with one, both of the same type
    // name. A null range becomes an empty text, which hasRangeImpl reports as no range.
    FakeProperty(const char* name, const char* type, std::string value, const char* range = nullptr,
                 std::vector<std::string> names = {}, int category = 0)
        : ConsoleMethod(kObject, name), m_value(std::move(value)), m_range(range ? range : ""),
          m_names(std::move(names))
    {
        m_kind = io::CMKProperty;
        m_accessMask = 2;
        m_category = static_cast<unsigned char>(category);
        m_returnType = type;
        m_argumentTypes[0] = type;
        m_minArguments = 0;
        m_maxArguments = 1;
    }
    // Every value set, in order. This includes the trial writes the tree makes while it lists an
    // enumeration's names, not just the edits of a test.
    std::vector<std::string> sets;

protected:
    bool isActiveImpl() const override { return true; }
    bool hasRangeImpl() const override { return !m_range.empty(); }
    // Splits the range at its first blank: "0 3" gives "0" and "3", while "one" gives "one" and an
    // empty upper end, the malformed case used by the broken property.
    void getRangeImpl(std::pair<std::string, std::string>& out) const override
    {
        const std::size_t blank = m_range.find(' ');
        out = {m_range.substr(0, blank), blank == std::string::npos ? std::string() : m_range.substr(blank + 1)};
    }
    void getDeltaImpl(std::string& out) const override { out = "1"; }
    // Without an argument this is a read and returns the stored text; with one it stores and
    // records the value and returns null. The argument is taken as a std::string whatever type
    // name the property carries.
    const void* execute() override
    {
        m_hasResult = m_argumentCount == 0;
        if (m_argumentCount == 1) {
            m_value = *static_cast<const std::string*>(m_argumentValues[0]);
            sets.push_back(m_value);
        }
        return m_hasResult ? &m_value : nullptr;
    }
    // Gives an empty text after a set. Without names the stored text is returned as it is; with
    // names the number picks one, and a number that fits none leaves the text empty.
    void resultToString(std::string& out) const override
    {
        out.clear();
        if (!m_hasResult)
            return;
        if (m_names.empty()) {
            out = m_value;
            return;
        }
        const long long n = std::atoll(m_value.c_str());
        // The position is the number itself, or the bit 1 << i for m_grip: value 2 reads as the
        // third name in mode, but as the second, "right", in grip.
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if ((m_grip ? (1LL << i) : static_cast<long long>(i)) == n)
                out = m_names[i];
    }

public:
    // Makes the names stand for single bits; the fixture sets it after construction and before the
    // tree is filled.
    bool m_grip = false;

private:
    std::string m_value;
    std::string m_range;
    std::vector<std::string> m_names;
};

// One expected result of filling the tree: kind is the item's tag, and flags are bits that must be
// set in it. Other bits may be set as well, since the test masks with flags first.
struct Row {
    const char* name;
    const char* type;
    const char* range;
    int kind;
    unsigned flags;
};

// The two float rows show what a range does: speed has none and gets tag 3, scale has "0 10" and
// gets tag 10.
const Row kRows[] = {
    {"speed", "float", nullptr, 3, 0x600},
    {"scale", "float", "0 10", 10, 0x600},
    {"count", "int", nullptr, 10, 0},
    {"mask", "uint", nullptr, 10, 0x10000},
    {"bits", "U32", nullptr, 10, 0},
    {"label", "std::string", nullptr, 3, 0},
    {"enabled", "bool", nullptr, 5, 0},
    {"offset", "Vec2", nullptr, 6, 0x40},
    {"position", "math::VEC3", nullptr, 6, 0x80},
    {"rotation", "Vec4", nullptr, 6, 0x100},
    {"spread", "RandomDistribution", nullptr, 6, 0x8000},
    {"tint", "Vec3Color", nullptr, 7, 0x8},
    {"glow", "Vec3ColorFloat", nullptr, 7, 0x4},
    {"flash", "Vec3ColorFloatIntensity", nullptr, 7, 0x20},
    {"shade", "COLORREF", nullptr, 7, 0x10},
    {"fade", "CurveEnvelope", nullptr, 8, 0x400},
    {"reload", "ExecuteButton", nullptr, 2, 0x2},
    {"choice", "ComboItem", nullptr, 4, 0x100000},
    {"level", "Slider", nullptr, 9, 0},
    {"palette", "TexturePalette", nullptr, 3, 0x2},
};

// Base classes are constructed before members, so LauncherFirst runs before the window member. A
// QWidget needs an application object first, and the ensureLauncher call in the constructor body
// comes only after window exists.
class ConsoleObjectTreeTest : public ::testing::Test, protected launchertest::LauncherFirst {
protected:
    ConsoleObjectTreeTest()
    {
        launchertest::ensureLauncher();
        for (const Row& row : kRows)
            add(new FakeProperty(row.name, row.type, "1", row.range));
        // The name "single" stands at positions 0 and 2 to test duplicates, and category 5 puts
        // the property under the Movement row.
        mode = add(new FakeProperty("mode", "FireMode", "1", "0 3", {"single", "burst", "single", "auto"}, 5));
        grip = add(new FakeProperty("grip", "GripKind", "2", "0 3", {"left", "right", "both", "none"}));
        grip->m_grip = true;
        add(new FakeProperty("strange", "Mystery", "x"));
        // The range is wide enough for the 38-digit number that the edit test enters.
        add(new FakeProperty("huge", "float", "1", "0 100000000000000000000000000000000000000"));
        add(new FakeProperty("Active", "bool", "1"));
        add(new FakeProperty("NAME", "std::string", "n"));
        hitPoints = add(new FakeProperty("armor.maxHitPoints", "float", "250"));
        broken = add(new FakeProperty("broken", "Kinds", "0", "one"));
        io::g_consoleObjects->registerMethods(list);

        window.resize(500, 700);
        tree = new CConsoleObjectTree(&window);
        tree->create(0, QRect(0, 0, 480, 680), &window, VivarUzuzedid::CSuperTree::FlagInfoPanel, 100);
        window.show();
    }
    // The tree goes first, while the methods its records name are still registered; deleting it
    // also takes it off its parent window, so window will not delete it again. The hook is static
    // and would otherwise carry over into the next test.
    ~ConsoleObjectTreeTest() override
    {
        delete tree;
        io::g_consoleObjects->unregisterMethods(list);
        hook = nullptr;
    }
    FakeProperty* add(FakeProperty* p)
    {
        list.add(p);
        return p;
    }
    // Walks the rows from the given item, or from the root, and returns the first whose text is
    // equal, letter case included. The root never matches; null means there is no such row.
    ISuperTreeItem* find(const QString& text, ISuperTreeItem* from = nullptr)
    {
        for (ISuperTreeItem* item = from ? from : tree->rootItem(); item; item = item->getNext(false))
            if (item->getText() == text && item != tree->rootItem())
                return item;
        return nullptr;
    }
    // Fills with no category override and no category filter. The fourth argument, true here,
    // clears the old rows first.
    void fill() { tree->addObjectProperties(kObject, "", true, true, false, false, ""); }

    // Notes the phase and command name, then asks the test's own hook; without one it answers
    // false, which vetoes and claims nothing. It is static, as is the state it uses, so it can be
    // passed without an object.
    static bool recordingHook(int phase, const std::string& name, int&, unsigned&, std::string&, ISuperTreeItem*)
    {
        calls.emplace_back(phase, name);
        return hook ? hook(phase, name) : false;
    }

    io::ConsoleMethodList list;
    FakeProperty* mode = nullptr;
    FakeProperty* grip = nullptr;
    FakeProperty* hitPoints = nullptr;
    FakeProperty* broken = nullptr;
    QWidget window;
    CConsoleObjectTree* tree = nullptr;
    // Shared by all tests of the fixture and not emptied by the destructor, so a test that reads
    // it has to clear it before filling.
    static inline std::vector<std::pair<int, std::string>> calls;
    static inline bool (*hook)(int phase, const std::string& name) = nullptr;
};

TEST_F(ConsoleObjectTreeTest, TypeNamesGiveKindsAndFlags)
{
    fill();
    for (const Row& row : kRows) {
        QString label = QString::fromLatin1(row.name);
        // Rows show the property name with its first letter raised, so "speed" is looked up as
        // "Speed"; the record keeps the name as registered.
        label[0] = label[0].toUpper();
        SCOPED_TRACE(row.name);
        ISuperTreeItem* item = find(label);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), row.kind);
        EXPECT_EQ(item->getFlags() & row.flags, row.flags);
        auto* record = CConsoleObjectTree::recordOf(item);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->commandName, std::string(kObject) + "." + row.name);
        // The record's kind is the type's as if it had no range.
        unsigned ignored = 0;
        EXPECT_EQ(record->kind, launcher::kindForConsoleType(row.type, ignored, false));
        EXPECT_FALSE(record->claimed);
    }
    // An unknown type with a range is an enumeration's combo; without one,
    // no item. "active" and "name" never get one.
    EXPECT_EQ(find("Mode")->getTag(), 4);
    EXPECT_EQ(find("Strange"), nullptr);
    // The properties are registered as "Active" and "NAME", so these checks also show that the two
    // names are skipped in any letter case.
    EXPECT_EQ(find("Active"), nullptr);
    EXPECT_EQ(find("NAME"), nullptr);
    EXPECT_EQ(find("Name"), nullptr);
    // An enumeration whose range does not hold two integers leaves nothing.
    EXPECT_EQ(find("Broken"), nullptr);
}

TEST_F(ConsoleObjectTreeTest, CategoryRowsAndComponents)
{
    fill();
    ISuperTreeItem* defaults = tree->getCategoryItem("default", false, 0);
    // Asked for as "default" and found as "Default": category rows are looked up without regard to
    // letter case.
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getText(), "Default");
    EXPECT_EQ(defaults->getParent(), tree->rootItem());
    EXPECT_TRUE(defaults->isAnchor());
    EXPECT_TRUE(defaults->isExpanded());
    EXPECT_EQ(find("Mode")->getParent()->getText(), "Movement"); // category 5

    // The dot in "armor.maxHitPoints" splits the name: the part before it becomes the row "Armor
    // [Component]", the part after it the item "MaxHitPoints". The record keeps the full command
    // name, which reading and setting depend on.
    ISuperTreeItem* component = tree->getCategoryItem("Armor [Component]", false, 0);
    ASSERT_NE(component, nullptr);
    ISuperTreeItem* item = find("MaxHitPoints");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getParent(), component);
    EXPECT_EQ(CConsoleObjectTree::recordOf(item)->commandName, "ObjectTemplate.armor.maxHitPoints");
    EXPECT_EQ(item->getValue(), "250");

    // The second argument allows a row to be created. An empty name then yields the root; without
    // that permission an empty or unknown name yields null.
    EXPECT_EQ(tree->getCategoryItem("", true, 0), tree->rootItem());
    EXPECT_EQ(tree->getCategoryItem("", false, 0), nullptr);
    EXPECT_EQ(tree->getCategoryItem("Nowhere", false, 0), nullptr);

    // A second fill without clearing reuses the rows by text.
    int before = 0;
    for (ISuperTreeItem* i = tree->rootItem()->getFirstChild(); i; i = i->getNext(false))
        ++before;
    // The fourth argument is false here, so the existing rows stay, and a fill that did not reuse
    // them would raise the count.
    tree->addObjectProperties(kObject, "", true, false, false, false, "");
    int after = 0;
    for (ISuperTreeItem* i = tree->rootItem()->getFirstChild(); i; i = i->getNext(false))
        ++after;
    EXPECT_EQ(after, before);
}

TEST_F(ConsoleObjectTreeTest, CategoryFilterAndOverride)
{
    // The last argument is a category filter that ignores letter case. Categories left out get no
    // row at all, hence the null for "Default".
    tree->addObjectProperties(kObject, "", true, true, false, false, "MOVEMENT");
    EXPECT_NE(find("Mode"), nullptr);
    EXPECT_EQ(find("Speed"), nullptr);
    EXPECT_EQ(tree->getCategoryItem("Default", false, 0), nullptr);
    // With the sixth argument true, the second names the one category that takes all items, even
    // those that would otherwise go under a component row.
    tree->addObjectProperties(kObject, "Everything", true, true, false, true, "");
    EXPECT_EQ(find("Speed")->getParent()->getText(), "Everything");
    EXPECT_EQ(find("MaxHitPoints")->getParent()->getText(), "Everything");
    // Naming the component as the object limits the fill to properties below
    // "ObjectTemplate.armor.", so speed is left out.
    tree->addObjectProperties("ObjectTemplate.armor", "", true, true, false, false, "");
    EXPECT_NE(find("MaxHitPoints"), nullptr);
    EXPECT_EQ(find("Speed"), nullptr);
}

TEST_F(ConsoleObjectTreeTest, EnumerationNamesOnceAndGripAsBitFlags)
{
    fill();
    ISuperTreeItem* item = find("Mode");
    ASSERT_NE(item, nullptr);
    // Values 0 and 2 both read back as "single": it shows once.
    auto* combo = qobject_cast<QComboBox*>(item->getEditorWindow());
    ASSERT_NE(combo, nullptr);
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    EXPECT_EQ(names, QStringList({"single", "burst", "auto"}));
    // The values asked for (each set, read and the old value put back).
    auto asked = [](const FakeProperty& p) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < p.sets.size(); i += 2)
            values.push_back(p.sets[i]);
        return values;
    };
    EXPECT_EQ(asked(*mode), (std::vector<std::string>{"0", "1", "2", "3"}));
    // grip: bit flags.
    EXPECT_EQ(asked(*grip), (std::vector<std::string>{"1", "2", "4", "8"}));
}

TEST_F(ConsoleObjectTreeTest, EditsSendTheSetCommandWithLongNumbersCut)
{
    fill();
    // Finds a fake by its bare name, without the object, or gives null. The downcast holds because
    // the fixture puts only FakeProperty objects into the list.
    auto property = [this](const char* name) {
        for (io::IConsoleMethod* m : list)
            if (std::string(m->getName()) == name)
                return static_cast<FakeProperty*>(m);
        return static_cast<FakeProperty*>(nullptr);
    };
    // A float without a range is an edit in float mode: 40 digits typed,
    // 32 sent.
    ISuperTreeItem* edit = find("Speed");
    const std::string digits(40, '7');
    // setValue changes only the item; the set command goes out with onItemValueChanged. A single
    // recorded value also shows that filling the tree wrote nothing to this property.
    edit->setValue(QString::fromStdString(digits));
    tree->onItemValueChanged(edit);
    ASSERT_EQ(property("speed")->sets.size(), 1u);
    EXPECT_EQ(property("speed")->sets.back(), digits.substr(0, 32));
    // A float spinner's 38-digit value writes longer than 32 characters.
    ISuperTreeItem* spinner = find("Huge");
    spinner->setValue(QString::fromStdString(std::string(38, '7')));
    // The expected text comes from what the spinner shows, not from the digits entered, because a
    // floating-point number cannot hold 38 digits exactly.
    const std::string shown = spinner->getValue().toStdString();
    // With 32 characters or fewer, substr would return the whole text and the check of the cut
    // would prove nothing.
    ASSERT_GT(shown.size(), 32u);
    tree->onItemValueChanged(spinner);
    ASSERT_EQ(property("huge")->sets.size(), 1u);
    EXPECT_EQ(property("huge")->sets.back(), shown.substr(0, 32));
    // A text is not cut.
    ISuperTreeItem* text = find("Label");
    text->setValue(QString::fromStdString(digits));
    tree->onItemValueChanged(text);
    EXPECT_EQ(property("label")->sets.back(), digits);

    // A text is sent whole, in double quotes.
    ISuperTreeItem* label = find("Label");
    label->setValue(QStringLiteral("two words"));
    tree->onItemValueChanged(label);
    // The refresh reads the console again, so both words must have arrived as one argument.
    // Unquoted they would be two, and the property takes at most one.
    tree->refreshItemValue(label);
    EXPECT_EQ(label->getValue(), "two words");
    // A category row has no record: nothing happens.
    tree->onItemValueChanged(tree->getCategoryItem("Default", false, 0));
    tree->onItemValueChanged(nullptr);
}

TEST_F(ConsoleObjectTreeTest, HookPhasesAndAVetoedWrite)
{
    calls.clear();
    // A true answer means something different in each phase: in create it drops the item (label),
    // in claim it marks the record as claimed (count), and in write it stops the set command, here
    // for every property.
    hook = [](int phase, const std::string& name) {
        if (name == "ObjectTemplate.label")
            return phase == launcher::PHASE_CREATE;
        return phase == launcher::PHASE_WRITE || (name == "ObjectTemplate.count" && phase == launcher::PHASE_CLAIM);
    };
    // Has to come before fill, as the create and claim phases are run while the items are being
    // made.
    tree->setHook(&recordingHook);
    fill();
    EXPECT_EQ(find("Label"), nullptr);
    ISuperTreeItem* count = find("Count");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(CConsoleObjectTree::recordOf(count)->claimed);
    // Claimed: create, claim, configure, show; not claimed: create, claim.
    std::vector<int> countPhases;
    std::vector<int> speedPhases;
    for (const auto& [phase, name] : calls) {
        if (name == "ObjectTemplate.count")
            countPhases.push_back(phase);
        if (name == "ObjectTemplate.speed")
            speedPhases.push_back(phase);
    }
    EXPECT_EQ(countPhases, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(speedPhases, (std::vector<int>{0, 1}));

    // True in the write phase: nothing is sent, the refresh puts the
    // console's value back.
    ISuperTreeItem* speed = find("Speed");
    const std::size_t sets = hitPoints->sets.size();
    speed->setValue(QStringLiteral("99"));
    tree->onItemValueChanged(speed);
    tree->refreshItemValue(speed);
    // "1" is the value from the fixture. Had the 99 been sent, the fake property would have stored
    // it and the refresh would show 99.
    EXPECT_EQ(speed->getValue(), "1");
    EXPECT_EQ(hitPoints->sets.size(), sets);
    tree->setHook(nullptr);
}

TEST_F(ConsoleObjectTreeTest, ReadOnlyRefreshAndInformationText)
{
    launcher::CSettingsDescTable table;
    std::string bytes;
    // The table is read as 16-bit characters, low byte first, so each ASCII character is followed
    // by a zero byte: N becomes 4E 00. Tabs separate the columns, and the first line names them.
    for (char c : std::string("Name\tEnglish\nObjectTemplate.speed\tHow fast\n")) {
        bytes += c;
        bytes += '\0';
    }
    table.setBuffer(bytes);
    ASSERT_TRUE(table.selectColumn("English"));
    tree->setDescriptionTable(&table);
    fill();
    // Three cases of the information text: a description from the table, the command name when the
    // table has no entry, and "[info]" for a category row, which has no record.
    tree->selectItem(find("Speed"), true, false, false);
    EXPECT_EQ(tree->infoText()->text(), "How fast");
    tree->selectItem(find("Count"), true, false, false);
    EXPECT_EQ(tree->infoText()->text(), "ObjectTemplate.count");
    tree->selectItem(tree->getCategoryItem("Default", false, 0), true, false, false);
    EXPECT_EQ(tree->infoText()->text(), "[info]");

    // A value changed behind the tree's back shows after a refresh.
    launchertest::run("ObjectTemplate.count 42");
    EXPECT_EQ(find("Count")->getValue(), "1");
    tree->refreshAllValues();
    EXPECT_EQ(find("Count")->getValue(), "42");

    tree->setAllReadOnly(true);
    EXPECT_FALSE(find("Count")->beginEdit(nullptr));
    tree->setAllReadOnly(false);

    tree->setPendingObject(kObject);
    // Adding the pending object also empties its name, so the same request is not carried out
    // twice.
    tree->addPendingObject();
    EXPECT_EQ(tree->pendingObject(), "");
    EXPECT_NE(find("Count"), nullptr);
}

// The 5000 characters are too long for a query. The line must not run in a shortened form, which
// would set a cut name: something is answered, but sv.serverName still reads back empty.
TEST(ConsoleQueryTest, OverlongTextRunsTheOverflowLine)
{
    launchertest::ensureLauncher();
    const std::string answer = launcher::runConsoleQuery("sv.serverName \"%s\"", std::string(5000, 'x').c_str());
    EXPECT_NE(answer, "");
    EXPECT_EQ(launchertest::run("sv.serverName").size(), 0u);
    EXPECT_EQ(launcher::runConsoleQuery("sv.exe"), "QV7300_v32edu.exe");
}

} // namespace
