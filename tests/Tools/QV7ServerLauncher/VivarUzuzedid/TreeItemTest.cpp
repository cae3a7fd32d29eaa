// The tree items: the hierarchy operations, expansion, the option item's
// editing and keys, and the painting of a row checked by pixel probes.

#include "TreeTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace VivarUzuzedid;
using vivartest::Note;
using vivartest::pixel;

namespace {

class TreeItemTest : public ::testing::Test {
protected:
    vivartest::TreeFixture f;
};

TEST_F(TreeItemTest, AddChildUniqueFindsAnotherCaseAndUnknownKindsMakeNothing)
{
    ISuperTreeItem* top = f.add(KindPlain, "top");
    ISuperTreeItem* child = top->addChild(KindOption, "Speed", 5, SuperBitmaps::NoBitmap, false, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getText(), "Speed");
    EXPECT_EQ(child->getTag(), 5);
    EXPECT_TRUE(child->hasValueColumn());

    EXPECT_EQ(top->addChild(KindOption, "SPEED", 9, SuperBitmaps::NoBitmap, true, 0), child);
    EXPECT_EQ(child->getTag(), 5);
    EXPECT_EQ(child->getNextSibling(), nullptr);
    // Without unique a second child with the same text is made.
    EXPECT_NE(top->addChild(KindOption, "speed", 9, SuperBitmaps::NoBitmap, false, 0), child);

    // Codes outside the table, and the editing kinds that nobody registered,
    // make nothing and insert nothing (other tests of this program register
    // the editing kinds; their fixtures register them again).
    CSuperTree::registerKind(KindEdit, nullptr);
    CSuperTree::registerKind(KindIP, nullptr);
    for (int kind : {0, 3, 11, 12, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(top->addChild(kind, "x", 0, SuperBitmaps::NoBitmap, false, 0), nullptr);
        EXPECT_EQ(f.tree->createItem(kind, nullptr, 0), nullptr);
    }
    EXPECT_EQ(top->getLastChild()->getText(), "speed");
    EXPECT_EQ(f.tree->firstItem()->getNextSibling(), nullptr);
}

TEST_F(TreeItemTest, LevelIndexAndWalkingOrders)
{
    // a (collapsed) > a1 > a11 ; b
    ISuperTreeItem* a = f.add(KindPlain, "a");
    ISuperTreeItem* a1 = f.add(KindPlain, "a1", a);
    ISuperTreeItem* a11 = f.add(KindPlain, "a11", a1);
    ISuperTreeItem* a2 = f.add(KindPlain, "a2", a);
    ISuperTreeItem* b = f.add(KindPlain, "b");

    EXPECT_EQ(a->getLevel(), 0);
    EXPECT_EQ(a1->getLevel(), 1);
    EXPECT_EQ(a11->getLevel(), 2);
    EXPECT_EQ(a2->getIndex(), 1);
    EXPECT_EQ(b->getIndex(), 1);
    // An anchor restarts the indentation below it.
    a1->setAnchor(true);
    EXPECT_EQ(a11->getLevel(), 0);
    a1->setAnchor(false);

    struct Step {
        ISuperTreeItem* from;
        bool visibleOnly;
        ISuperTreeItem* next;
        ISuperTreeItem* prev;
    };
    const Step steps[] = {
        {a, false, a1, nullptr}, {a, true, b, nullptr},   {a1, false, a11, a},
        {a11, false, a2, a1},    {a2, false, b, a11},     {b, false, nullptr, a2},
        {b, true, nullptr, a},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from->getText().toStdString() + (s.visibleOnly ? " visible" : " all"));
        EXPECT_EQ(s.from->getNext(s.visibleOnly), s.next);
        EXPECT_EQ(s.from->getPrev(s.visibleOnly), s.prev);
    }
    // Expanded a, collapsed a1: the previous visible row of b is a2, of a2 is a1.
    a->setExpanded(true, false);
    EXPECT_EQ(b->getPrev(true), a2);
    EXPECT_EQ(a1->getNext(true), a2);
}

TEST_F(TreeItemTest, MoveUpAndDownStopAtTheEnds)
{
    ISuperTreeItem* a = f.add(KindPlain, "a");
    ISuperTreeItem* b = f.add(KindPlain, "b");
    ISuperTreeItem* c = f.add(KindPlain, "c");
    EXPECT_FALSE(a->moveUp());
    EXPECT_FALSE(c->moveDown());
    EXPECT_EQ(f.tree->firstItem(), a);
    EXPECT_EQ(a->getNextSibling(), b);
    EXPECT_EQ(b->getNextSibling(), c);

    EXPECT_TRUE(c->moveUp());   // a c b
    EXPECT_TRUE(a->moveDown()); // c a b
    EXPECT_EQ(f.tree->firstItem(), c);
    EXPECT_EQ(c->getNextSibling(), a);
    EXPECT_EQ(a->getNextSibling(), b);
    EXPECT_EQ(b->getNextSibling(), nullptr);
    EXPECT_EQ(b->getPrevSibling(), a);
}

TEST_F(TreeItemTest, ExpandingNotifiesOnlyWhenItOpens)
{
    ISuperTreeItem* a = f.add(KindPlain, "a");
    ISuperTreeItem* a1 = f.add(KindPlain, "a1", a);
    f.add(KindPlain, "a11", a1);
    ISuperTreeItem* b = f.add(KindPlain, "b");
    ISuperTreeItem* c = f.add(KindPlain, "c");
    c->setExpanded(true, false);
    f.take();

    a->setExpanded(true, false);
    a->setExpanded(true, false);
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_EXPANDED, a}}));

    // Applied to all following: a's descendants and every later item; only
    // the ones that open are reported.
    a->setExpanded(false, false);
    a->setExpanded(true, true);
    const std::vector<Note> notes = f.take();
    std::vector<std::string> opened;
    for (const Note& n : notes) {
        EXPECT_EQ(n.first, STN_EXPANDED);
        opened.push_back(n.second->getText().toStdString());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"a", "a1", "a11", "b"}));
    EXPECT_TRUE(b->isExpanded());

    a1->setExpanded(false, true);
    EXPECT_TRUE(f.take().empty());
    EXPECT_TRUE(a->isExpanded());
    EXPECT_FALSE(b->isExpanded());
    EXPECT_FALSE(c->isExpanded());
}

TEST_F(TreeItemTest, EditingAnOptionItem)
{
    ISuperTreeItem* group = f.add(KindPlain, "group");
    ISuperTreeItem* item = f.add(KindOption, "item", group);
    ISuperTreeItem* parentNamed = f.add(KindOption, "parentNamed", group, ItemFlagNotifyParent);

    EXPECT_TRUE(item->beginEdit(nullptr));
    EXPECT_TRUE(item->isEditing());
    EXPECT_TRUE(item->isSelected(false));
    EXPECT_TRUE(static_cast<SuperOptionTreeItem*>(item)->isControlCreated());
    // The selection notification, then the one of the beginning edit.
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_EXPANDED, group}, {STN_SELCHANGED, item}, {STN_SELCHANGED, item}}));
    EXPECT_FALSE(item->beginEdit(nullptr));
    EXPECT_TRUE(f.take().empty());

    // Ending reports the value change; the answer is the result.
    f.answer = 0;
    EXPECT_FALSE(item->endEdit());
    EXPECT_FALSE(item->isEditing());
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_VALUECHANGED, item}}));
    EXPECT_TRUE(item->endEdit()); // not editing: nothing to end
    EXPECT_TRUE(f.take().empty());

    f.answer = 1;
    parentNamed->beginEdit(nullptr);
    f.take();
    EXPECT_TRUE(parentNamed->endEdit());
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_VALUECHANGED, group}}));

    // A read-only item never edits and sends nothing.
    item->setReadOnly(true);
    EXPECT_FALSE(item->beginEdit(nullptr));
    EXPECT_FALSE(item->isEditing());
    EXPECT_TRUE(f.take().empty());

    // A plain item's edit is only a selection.
    EXPECT_TRUE(group->beginEdit(nullptr));
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_SELCHANGED, group}}));
}

TEST_F(TreeItemTest, ActionItemSelectsAndReportsWithoutEditing)
{
    ISuperTreeItem* action = f.add(KindOption, "run", nullptr, ItemFlagAction);
    for (long answer : {0L, 1L}) {
        SCOPED_TRACE(answer);
        f.answer = answer;
        f.take();
        bool handled = !(answer == 0);
        EXPECT_FALSE(action->beginEdit(&handled));
        EXPECT_EQ(handled, answer == 0);
        EXPECT_FALSE(action->isEditing());
        EXPECT_EQ(f.take(), (std::vector<Note>{{STN_SELCHANGED, action}, {STN_VALUECHANGED, action}}));
    }
}

TEST_F(TreeItemTest, EditKeys)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int start;           // index of the item that edits
        bool handled;
        int editingAfter;    // -1: none
        int selectedAfter;
    };
    // Children of an expanded group: 0, 1, 2 (2 has an expanded child 3); then item 4 at the top.
    const Case cases[] = {
        {"tab", Qt::Key_Tab, Qt::NoModifier, 0, true, 1, 1},
        {"tab on the last", Qt::Key_Tab, Qt::NoModifier, 2, true, 2, 2},
        {"shift tab", Qt::Key_Tab, Qt::ShiftModifier, 1, true, 0, 0},
        {"back tab on the first", Qt::Key_Backtab, Qt::ShiftModifier, 0, true, 0, 0},
        {"enter to the next sibling", Qt::Key_Return, Qt::NoModifier, 0, true, -1, 1},
        {"enter into the children", Qt::Key_Return, Qt::NoModifier, 2, true, -1, 3},
        {"enter from a last child", Qt::Key_Enter, Qt::NoModifier, 3, true, -1, 4},
        {"ctrl enter", Qt::Key_Return, Qt::ControlModifier, 0, false, 0, 0},
        {"escape", Qt::Key_Escape, Qt::NoModifier, 1, true, -1, 1},
        {"another key", Qt::Key_A, Qt::NoModifier, 1, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.tree->deleteAllItems();
        ISuperTreeItem* group = f.add(KindPlain, "group");
        std::vector<ISuperTreeItem*> items;
        for (int i = 0; i < 3; ++i)
            items.push_back(f.add(KindOption, QString::number(i), group));
        items.push_back(f.add(KindOption, "3", items[2]));
        items.push_back(f.add(KindOption, "4"));
        group->setExpanded(true, false);
        items[2]->setExpanded(true, false);
        f.answer = 1; // the owner accepts every value
        items[c.start]->beginEdit(nullptr);
        QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(items[c.start]->handleEditKey(&key), c.handled);
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            EXPECT_EQ(items[i]->isEditing(), i == c.editingAfter) << i;
        EXPECT_EQ(f.tree->getSelectedItem(), items[c.selectedAfter]);
        // Releases and keys of an item that does not edit are not handled.
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        EXPECT_FALSE(items[c.start]->handleEditKey(&release));
    }
}

// Rows are drawn by the list: the row rectangle starts after the 16-pixel
// expander column; row k spans y 21k to 21k + 19.
class TreeItemPaintTest : public ::testing::Test {
protected:
    vivartest::TreeFixture f{300, 120};
    const ColorRef dark = SuperColors::getColor(DarkOutlineColor);
    const ColorRef item = SuperColors::getColor(ItemColor);
    QImage grab() { return vivartest::grabImage(f.list()); }
};

TEST_F(TreeItemPaintTest, ConnectorLinesOfAThreeLevelTree)
{
    // A > (B > D), C; B and A expanded.
    ISuperTreeItem* a = f.add(KindPlain, "");
    ISuperTreeItem* b = f.add(KindPlain, "", a);
    f.add(KindPlain, "", b);
    f.add(KindPlain, "", a);
    a->setExpanded(true, false);
    b->setExpanded(true, false);
    const QImage image = grab();
    struct Probe {
        int x, y;
        bool line;
    };
    const Probe probes[] = {
        // A: the lead to its children at indent + 14 from mid + 7.
        {30, 17, true}, {30, 18, false}, {30, 19, true}, {30, 16, false},
        // B (level 1, has a next sibling): full height at x 30, every other pixel.
        {30, 21, true}, {30, 22, false}, {30, 39, true},
        // B's horizontal stub at mid 31 from indent + 1 to indent + 7, end excluded.
        {31, 31, true}, {32, 31, false}, {35, 31, true}, {37, 31, false},
        // B's lead at 44 from mid + 7 (38).
        {44, 37, false}, {44, 38, true}, {44, 40, true},
        // D (level 2, last child): its line stops before mid 52; B's line passes at 30.
        {44, 42, true}, {44, 50, true}, {44, 52, false}, {30, 42, true}, {30, 60, true},
        {45, 52, true}, {49, 52, true}, {51, 52, false},
        // C (level 1, last): from the top to mid only.
        {30, 63, true}, {30, 71, true}, {30, 73, false},
        // A top-level item has no line of its own.
        {16, 10, false}, {17, 10, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(image, p.x, p.y), p.line ? dark : item) << p.x << "," << p.y;
}

TEST_F(TreeItemPaintTest, TextStartsAfterIndentBitmapAndAnchor)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QImage mask(10, 10, QImage::Format_RGB32);
    mask.fill(Qt::black);
    SuperBitmaps::instance().registerBitmap(21, picture, mask);

    struct Case {
        const char* name;
        bool bitmap, anchor;
        int textLeft; // relative to the row's left plus the indent
    };
    const Case cases[] = {{"plain", false, false, 8}, {"bitmap", true, false, 26},
                          {"anchor", false, true, 4}, {"anchor with bitmap", true, true, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.tree->deleteAllItems();
        ISuperTreeItem* top = f.add(KindPlain, "");
        ISuperTreeItem* row = f.add(KindPlain, QString::fromUtf8("\u2588\u2588"), top);
        top->setExpanded(true, false);
        row->setAnchor(c.anchor);
        row->setBitmap(c.bitmap ? 21 : SuperBitmaps::NoBitmap);
        const QImage image = grab();
        const int left = 16 + 14; // level 1
        // Black text only: the dotted lines and the blue picture are lighter.
        const QRect ink = vivartest::inkBox(image, QRect(left + 1, 22, 200, 18), 20);
        ASSERT_TRUE(ink.isValid());
        EXPECT_EQ(ink.left(), left + c.textLeft);
        if (c.bitmap) {
            EXPECT_EQ(pixel(image, left + (c.anchor ? 4 : 8), 31 - 7), makeColor(0, 0, 255));
        }
    }
    // The table replacing the key's bitmap: the row draws the new one.
    picture.fill(Qt::red);
    SuperBitmaps::instance().registerBitmap(21, picture, mask);
    EXPECT_EQ(pixel(grab(), 16 + 14 + 4, 31 - 7), makeColor(255, 0, 0));
}

TEST_F(TreeItemPaintTest, FillsOfSelectedAndChainedItemsAndTheValueColumn)
{
    ISuperTreeItem* a = f.add(KindOption, "", nullptr, ItemFlagMultiSelect);
    ISuperTreeItem* b = f.add(KindOption, "", nullptr, ItemFlagMultiSelect);
    ISuperTreeItem* c = f.add(KindOption, "", nullptr, ItemFlagMultiSelect);
    ISuperTreeItem* d = f.add(KindOption, "");
    a->select(false, false, false);
    c->select(false, true, false); // c heads the chain c, a
    ASSERT_EQ(f.tree->getSelectedItem(), c);
    d->setDimmed(true);
    d->setReadOnly(true);
    d->setValue(QString::fromUtf8("\u2588\u2588\u2588"));
    b->setValue(QString::fromUtf8("\u2588\u2588\u2588"));
    const QImage image = grab();
    const int cw = f.tree->getColumnWidth();
    const int edge = 16 + cw;
    EXPECT_EQ(pixel(image, 40, 10), shadeColor(item, ShadeDark));       // a: in the chain
    EXPECT_EQ(pixel(image, 40, 31), item);                              // b
    EXPECT_EQ(pixel(image, 40, 52), shadeColor(item, ShadeDarker));     // c: selected
    const ColorRef dim = SuperColors::getColor(ItemColor, ShadeDim);
    EXPECT_EQ(pixel(image, 40, 73), dim);                               // d: dimmed
    // The divider at the column edge, the value fill and the value text.
    EXPECT_EQ(pixel(image, edge, 35), dark);
    EXPECT_EQ(pixel(image, edge + 2, 35), shadeColor(item, ShadeLight));
    EXPECT_EQ(pixel(image, edge + 2, 73 + 5), shadeColor(dim, ShadeLight));
    const QRect inkB = vivartest::inkBox(image, QRect(edge + 1, 21, 80, 20), 60);
    ASSERT_TRUE(inkB.isValid());
    EXPECT_EQ(inkB.left(), edge + 1 + 4);
    EXPECT_EQ(pixel(image, inkB.center().x(), inkB.center().y()), SuperColors::getColor(BlackTextColor));
    // The read-only value is drawn in the disabled text colour.
    const QRect inkD = vivartest::inkBox(image, QRect(edge + 1, 63, 80, 20), 160);
    ASSERT_TRUE(inkD.isValid());
    EXPECT_EQ(pixel(image, inkD.center().x(), inkD.center().y()), SuperColors::getColor(DisabledTextColor));
}

} // namespace

namespace {

// An option item with a control of its own, as the editing kinds have.
class EditorItem : public SuperOptionTreeItem {
public:
    void createEditor(unsigned) override
    {
        ++created;
        if (!m_editor && tree()) {
            m_editor = new QLineEdit(tree()->list());
            m_editor->hide();
        }
    }
    QWidget* getEditorWindow() const override { return m_editor; }
    bool beginEdit(bool* handled) override
    {
        const bool began = SuperOptionTreeItem::beginEdit(handled);
        if (began && m_editor) {
            m_editor->setText(getValue());
            m_editor->setGeometry(valueRect());
            m_editor->show();
            m_editor->setFocus();
        }
        return began;
    }
    void setValue(const QString& text) override
    {
        SuperOptionTreeItem::setValue(text);
        if (m_editor)
            m_editor->setText(text);
    }
    void destroyEditor() override { delete m_editor; }

    int created = 0;
    QLineEdit* m_editor = nullptr;
};

TEST(TreeItemEditorTest, ControlShowsWhileEditingAndEscapePutsTheValueBack)
{
    vivartest::TreeFixture f;
    auto* item = new EditorItem();
    f.tree->insertItem(item, nullptr, 0);
    EXPECT_EQ(item->created, 1); // on insertion
    item->setValue("old");
    QApplication::setActiveWindow(&f.owner);
    f.list().setFocus();
    const QImage before = vivartest::grabImage(f.list());
    EXPECT_EQ(pixel(before, f.tree->getColumnWidth() + 16 + 2, 3),
              shadeColor(SuperColors::getColor(ItemColor), ShadeLight));

    ASSERT_TRUE(item->beginEdit(nullptr));
    EXPECT_EQ(item->created, 2); // again before the first edit
    EXPECT_TRUE(item->m_editor->isVisible());
    // The list counts the focus in an item's control as its own.
    EXPECT_FALSE(f.list().hasFocus(false));
    EXPECT_TRUE(f.list().hasFocus(true));
    item->m_editor->setText("typed");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(item->handleEditKey(&escape));
    EXPECT_FALSE(item->isEditing());
    EXPECT_FALSE(item->m_editor->isVisible());
    EXPECT_EQ(item->m_editor->text(), "old");
    EXPECT_EQ(item->getValue(), "old");
    item->beginEdit(nullptr);
    EXPECT_EQ(item->created, 2);
}

} // namespace
