// The tree's list window on the offscreen platform: hit codes at exact
// coordinates, the scroll range and the name column's adjustment, the mouse
// (clicks, double clicks, drags, the divider, the wheel), the keyboard and
// the painting of the expander column and the rows.

#include "TreeTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace VivarUzuzedid;
using vivartest::Note;
using vivartest::pixel;

namespace {

class TreeListTest : public ::testing::Test {
protected:
    // The list is 298 x 198 pixels.
    vivartest::TreeFixture f;
    int bw = 16;

    CSuperTreeList& list() { return f.list(); }
    int hit(int x, int y, ISuperTreeItem** item = nullptr) { return list().hitTest(QPoint(x, y), item); }
    void focus()
    {
        QApplication::setActiveWindow(&f.owner);
        list().setFocus();
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&list(), static_cast<Qt::Key>(code), modifiers);
    }
    void wheel(int delta)
    {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&list(), &event);
    }
    void rows(int n)
    {
        for (int i = 0; i < n; ++i)
            f.add(KindOption, QString::number(i));
    }
};

TEST_F(TreeListTest, HitCodes)
{
    ISuperTreeItem* option = f.add(KindOption, "option");
    ISuperTreeItem* plain = f.add(KindPlain, "plain");
    const int lw = f.tree->getColumnWidth();
    ASSERT_EQ(lw, 150);
    struct Case {
        int x, y, code;
        ISuperTreeItem* item;
    };
    const Case cases[] = {
        {50, 0, 2, option},          {50, 20, 2, option},          {50, 21, 2, plain},
        {50, 41, 2, plain},          {50, 42, 0, nullptr},         {0, 5, 1, option},
        {15, 5, 1, option},          {16, 5, 2, option},           {lw + bw - 2, 5, 2, option},
        {lw + bw - 1, 5, 3, option}, {lw + bw + 1, 5, 3, option},  {lw + bw + 2, 5, 2, option},
        {lw + bw + 3, 5, 4, option}, {lw + bw - 1, 25, 2, plain},  {lw + bw + 3, 25, 2, plain},
    };
    for (const Case& c : cases) {
        ISuperTreeItem* item = nullptr;
        EXPECT_EQ(hit(c.x, c.y, &item), c.code) << c.x << "," << c.y;
        EXPECT_EQ(item, c.item) << c.x << "," << c.y;
    }
    // Scrolled by 5: y 15 is the first row's separator, y 16 the second row.
    rows(20);
    f.tree->setScrollOffset(5);
    ISuperTreeItem* item = nullptr;
    hit(50, 15, &item);
    EXPECT_EQ(item, option);
    hit(50, 16, &item);
    EXPECT_EQ(item, plain);
}

TEST_F(TreeListTest, ContentPastTheListNarrowsTheNameColumnOnce)
{
    rows(9); // 9 * 21 - 1 = 188 <= 198
    EXPECT_EQ(list().contentHeight(), 188);
    EXPECT_EQ(f.tree->getColumnWidth(), 150);
    EXPECT_FALSE(list().scrollBar()->isVisible());
    f.add(KindOption, "9"); // 209
    EXPECT_EQ(f.tree->getColumnWidth(), 134);
    EXPECT_TRUE(list().isScrollBarShown());
    EXPECT_TRUE(list().scrollBar()->isVisible());
    EXPECT_EQ(list().clientRect().width(), 298 - 16);
    EXPECT_EQ(list().scrollBar()->maximum(), 209 - 198);
    f.add(KindOption, "10");
    EXPECT_EQ(f.tree->getColumnWidth(), 134);
    f.tree->firstItem()->deleteItem();
    f.tree->firstItem()->deleteItem();
    EXPECT_EQ(f.tree->getColumnWidth(), 150);
    EXPECT_FALSE(list().isScrollBarShown());
    f.tree->firstItem()->deleteItem();
    EXPECT_EQ(f.tree->getColumnWidth(), 150);
}

TEST_F(TreeListTest, WheelAndScrollRequests)
{
    rows(30); // content 629, list 198: the offset stays within 0 to 431
    struct Step {
        const char* name;
        int delta; // wheel delta, or a scroll code below
        int code, position;
        int offset;
    };
    const Step steps[] = {
        {"wheel up at the top", 120, -1, 0, 0},
        {"wheel delta 0 goes down", 0, -1, 0, 16},
        {"wheel down, a large delta is one step", -720, -1, 0, 32},
        {"wheel up", 1, -1, 0, 16},
        {"line down", 0, CSuperTreeList::LineDown, 0, 32},
        {"line up", 0, CSuperTreeList::LineUp, 0, 16},
        {"page down", 0, CSuperTreeList::PageDown, 0, 16 + 198},
        {"page up", 0, CSuperTreeList::PageUp, 0, 16},
        {"line up past the top", 0, CSuperTreeList::LineUp, 0, 0},
        {"line up at the top", 0, CSuperTreeList::LineUp, 0, 0},
        {"thumb", 0, CSuperTreeList::ThumbTrack, 300, 300},
        {"thumb past the end", 0, CSuperTreeList::ThumbPosition, 5000, 431},
        {"another code", 0, 8, 0, 431},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.code < 0)
            wheel(s.delta);
        else
            list().verticalScroll(s.code, s.position);
        EXPECT_EQ(f.tree->scrollOffset(), s.offset);
        EXPECT_EQ(list().scrollBar()->value(), s.offset);
    }
    // The scroll bar moves the rows too.
    list().scrollBar()->setValue(100);
    EXPECT_EQ(f.tree->scrollOffset(), 100);
}

TEST_F(TreeListTest, ClicksSelectAndNotify)
{
    ISuperTreeItem* a = f.add(KindPlain, "a");
    ISuperTreeItem* a1 = f.add(KindPlain, "a1", a);
    ISuperTreeItem* b = f.add(KindPlain, "b");
    f.take();

    // Press alone selects nothing; the release selects and reports the click.
    QTest::mousePress(&list(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(f.tree->getSelectedItem(), nullptr);
    EXPECT_EQ(list().pressedItem(), a);
    QTest::mouseRelease(&list(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(list().pressedItem(), nullptr);
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_SELCHANGED, a}, {STN_CLICK, a}}));

    // A double click flips the expansion; its release is swallowed.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(60, 5), QPointF(60, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&list(), &dbl);
    QTest::mouseRelease(&list(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_TRUE(a->isExpanded());
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_EXPANDED, a}, {STN_DBLCLK, a}}));
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(60, 26));
    EXPECT_EQ(f.tree->getSelectedItem(), a1);

    // The right button selects first, then reports.
    f.take();
    QTest::mousePress(&list(), Qt::RightButton, {}, QPoint(60, 47));
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_SELCHANGED, b}, {STN_RCLICK, b}}));

    // The expand button: collapse; with Shift every following item too.
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(7, 10));
    EXPECT_FALSE(a->isExpanded());
    f.add(KindPlain, "b1", b);
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::ShiftModifier, QPoint(7, 10));
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(a1->isExpanded());
    EXPECT_TRUE(b->isExpanded());
}

TEST_F(TreeListTest, ControlAndShiftClicksBuildTheChain)
{
    std::vector<ISuperTreeItem*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(f.add(KindPlain, QString::number(i), nullptr, ItemFlagMultiSelect));
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(&list(), Qt::LeftButton, modifiers, QPoint(60, row * 21 + 5));
    };
    auto chain = [&] {
        std::vector<ISuperTreeItem*> out;
        for (ISuperTreeItem* i = f.tree->getSelectedItem(); i; i = i->getNextSelected())
            out.push_back(i);
        return out;
    };
    click(1, {});
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{items[3], items[2], items[1]}));
    click(0, Qt::ControlModifier);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{items[0], items[3], items[2], items[1]}));
    click(2, Qt::ControlModifier);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{items[0], items[3], items[1]}));
    click(4, {});
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{items[4]}));
}

TEST_F(TreeListTest, DragStartsPastTenPixels)
{
    ISuperTreeItem* a = f.add(KindPlain, "a");
    struct Case {
        int dx, dy;
        bool drag;
    };
    for (const Case& c : {Case{6, 5, true}, Case{5, 5, false}, Case{-11, 0, true}, Case{0, -10, false}}) {
        SCOPED_TRACE(c.dx * 100 + c.dy);
        QTest::mousePress(&list(), Qt::LeftButton, {}, QPoint(80, 12));
        f.take();
        QTest::mouseMove(&list(), QPoint(80 + c.dx, 12 + c.dy));
        const std::vector<Note> expected = c.drag ? std::vector<Note>{{STN_BEGINDRAG, a}} : std::vector<Note>{};
        EXPECT_EQ(f.take(), expected);
        // Reported once.
        QTest::mouseMove(&list(), QPoint(80 + 2 * c.dx, 12 + 2 * c.dy));
        if (c.drag) {
            EXPECT_TRUE(f.take().empty());
        }
        QTest::mouseRelease(&list(), Qt::LeftButton, {}, QPoint(80, 12));
    }
}

TEST_F(TreeListTest, DividerResizesTheNameColumnAndSetsTheCursor)
{
    f.add(KindOption, "a");
    QTest::mouseMove(&list(), QPoint(8, 10));
    EXPECT_EQ(list().cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&list(), QPoint(150 + bw, 10));
    EXPECT_EQ(list().cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(&list(), QPoint(100, 10));
    EXPECT_EQ(list().cursor().shape(), Qt::ArrowCursor);

    QTest::mousePress(&list(), Qt::LeftButton, {}, QPoint(150 + bw, 10));
    EXPECT_TRUE(list().isResizing());
    QTest::mouseMove(&list(), QPoint(100 + bw, 30));
    EXPECT_EQ(f.tree->getColumnWidth(), 100);
    QTest::mouseMove(&list(), QPoint(5 + bw, 30)); // below the limit: kept
    EXPECT_EQ(f.tree->getColumnWidth(), 100);
    QTest::mouseRelease(&list(), Qt::LeftButton, {}, QPoint(5 + bw, 30));
    EXPECT_FALSE(list().isResizing());
    QTest::mouseMove(&list(), QPoint(120 + bw, 30));
    EXPECT_EQ(f.tree->getColumnWidth(), 100);
}

TEST_F(TreeListTest, ValueClicksBeginAndEndEditing)
{
    ISuperTreeItem* a = f.add(KindOption, "a");
    ISuperTreeItem* b = f.add(KindOption, "b");
    ISuperTreeItem* locked = f.add(KindOption, "locked");
    locked->setReadOnly(true);
    const int valueX = 150 + bw + 20;
    f.answer = 1;
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(valueX, 5));
    EXPECT_TRUE(a->isEditing());
    EXPECT_EQ(list().editingItem(), a);
    f.take();
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(valueX, 26));
    EXPECT_FALSE(a->isEditing());
    EXPECT_TRUE(b->isEditing());
    EXPECT_EQ(f.take().front(), (Note{STN_VALUECHANGED, a}));
    // An owner that refuses the ended value keeps the next click from editing.
    f.answer = 0;
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(valueX, 5));
    EXPECT_FALSE(b->isEditing());
    EXPECT_FALSE(a->isEditing());
    // A read-only item does not edit.
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(valueX, 47));
    EXPECT_FALSE(locked->isEditing());
    // Pressing a name ends the edit of another item.
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(valueX, 5));
    EXPECT_TRUE(a->isEditing());
    QTest::mousePress(&list(), Qt::LeftButton, {}, QPoint(60, 26));
    EXPECT_FALSE(a->isEditing());
    QTest::mouseRelease(&list(), Qt::LeftButton, {}, QPoint(60, 26));
    // Deleting the edited item clears the list's reference.
    b->beginEdit(nullptr);
    QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(valueX, 26));
    a->deleteItem();
    b->deleteItem();
    EXPECT_EQ(list().editingItem(), nullptr);
}

TEST_F(TreeListTest, Keyboard)
{
    // a (expanded) > a1, a2 ; b > b1 (collapsed) ; c
    ISuperTreeItem* a = f.add(KindOption, "a");
    ISuperTreeItem* a1 = f.add(KindOption, "a1", a);
    ISuperTreeItem* a2 = f.add(KindOption, "a2", a);
    ISuperTreeItem* b = f.add(KindOption, "b");
    ISuperTreeItem* b1 = f.add(KindOption, "b1", b);
    ISuperTreeItem* c = f.add(KindOption, "c");
    focus();
    ASSERT_TRUE(list().hasFocus(false));

    struct Case {
        const char* name;
        ISuperTreeItem* from;
        int key;
        Qt::KeyboardModifiers modifiers;
        ISuperTreeItem* selected;
        bool aExpanded, bExpanded;
    };
    const Case cases[] = {
        {"down", a, Qt::Key_Down, {}, a1, true, false},
        {"down skips a collapsed subtree", a2, Qt::Key_Down, {}, b, true, false},
        {"down at the end", c, Qt::Key_Down, {}, c, true, false},
        {"up to the parent", a1, Qt::Key_Up, {}, a, true, false},
        {"up into the rows above", b, Qt::Key_Up, {}, a2, true, false},
        {"up at the top", a, Qt::Key_Up, {}, a, true, false},
        {"left collapses", a, Qt::Key_Left, {}, a, false, false},
        {"left to the parent", a2, Qt::Key_Left, {}, a, true, false},
        {"left on a top-level leaf", c, Qt::Key_Left, {}, b, true, false},
        {"right expands", b, Qt::Key_Right, {}, b, true, true},
        {"right into the children", a, Qt::Key_Right, {}, a1, true, false},
        {"right on a leaf", a1, Qt::Key_Right, {}, a2, true, false},
        {"enter collapses", a, Qt::Key_Return, {}, a, false, false},
        {"tab on the last of a level", a2, Qt::Key_Tab, {}, a2, true, false},
        {"tab", a1, Qt::Key_Tab, {}, a2, true, false},
        {"shift tab", b, Qt::Key_Backtab, Qt::ShiftModifier, a, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        a->setExpanded(true, false);
        b->setExpanded(false, false);
        b1->setExpanded(false, false);
        k.from->select(false, false, false);
        f.take();
        key(k.key, k.modifiers);
        EXPECT_EQ(f.tree->getSelectedItem(), k.selected);
        EXPECT_EQ(a->isExpanded(), k.aExpanded);
        EXPECT_EQ(b->isExpanded(), k.bExpanded);
        if (k.from == k.selected && k.key == Qt::Key_Tab) {
            EXPECT_TRUE(f.take().empty()); // the last item of a level: nothing happens
        }
        a2->endEdit();
        a1->endEdit();
        a->endEdit();
    }
    // Tab begins editing the sibling.
    a1->select(false, false, false);
    key(Qt::Key_Tab);
    EXPECT_TRUE(a2->isEditing());
    a2->endEdit();

    // Enter on a leaf reaches the owner as a key-down, as does any other key
    // the item does not handle.
    c->select(false, false, false);
    f.owner.keys.clear();
    key(Qt::Key_Return);
    key(Qt::Key_F5);
    EXPECT_EQ(f.owner.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_F5}));
    // The tree's owner is the parent unless one is set.
    vivartest::KeyOwner other;
    f.tree->setOwner(&other);
    key(Qt::Key_F6);
    EXPECT_EQ(other.keys, (std::vector<int>{Qt::Key_F6}));
}

TEST_F(TreeListTest, TooltipShowsTheHotItemsHelpText)
{
    ISuperTreeItem* a = f.add(KindPlain, "a");
    ISuperTreeItem* b = f.add(KindPlain, "b");
    a->setHelpText("first help");
    // The tooltip is checked as each message arrives: the hover's tooltip
    // message after the move finds the hot item.
    QTest::mouseMove(&list(), QPoint(60, 5));
    QHelpEvent help(QEvent::ToolTip, QPoint(60, 5), list().mapToGlobal(QPoint(60, 5)));
    QApplication::sendEvent(&list(), &help);
    EXPECT_EQ(f.tree->hotItem(), a);
    EXPECT_EQ(list().tooltipItem(), a);
    EXPECT_EQ(list().toolTip(), "first help");
    // An item without help text keeps the tooltip as it was.
    QTest::mouseMove(&list(), QPoint(60, 26));
    QApplication::sendEvent(&list(), &help);
    EXPECT_EQ(f.tree->hotItem(), b);
    EXPECT_EQ(list().tooltipItem(), a);
    // Off the names there is no hot item; leaving clears it too.
    QTest::mouseMove(&list(), QPoint(5, 5));
    EXPECT_EQ(f.tree->hotItem(), nullptr);
    QTest::mouseMove(&list(), QPoint(60, 26));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list(), &leave);
    EXPECT_EQ(f.tree->hotItem(), nullptr);
}

TEST_F(TreeListTest, PaintsTheExpanderColumnButtonsAndSeparators)
{
    ISuperTreeItem* a = f.add(KindPlain, "");
    f.add(KindPlain, "", a);
    ISuperTreeItem* b = f.add(KindPlain, "");
    f.add(KindPlain, "", b);
    a->setExpanded(true, false);
    const QImage image = vivartest::grabImage(list());
    const ColorRef dark = SuperColors::getColor(DarkOutlineColor);
    const ColorRef white = SuperColors::getColor(WhiteColor);
    const ColorRef face = SuperColors::getColor(ButtonColor);
    // The column: white frame on three sides, the dark line on its last column.
    EXPECT_EQ(pixel(image, 0, 100), white);
    EXPECT_EQ(pixel(image, 15, 100), dark);
    EXPECT_EQ(pixel(image, 8, 100), face);
    // a's button (expanded: minus) spans x 3 to 11, y 6 to 14; b's (collapsed: plus) y 48 to 56.
    struct Probe {
        int x, y;
        ColorRef color;
    };
    const Probe probes[] = {
        {3, 6, dark},    {11, 14, dark}, {4, 7, white},  {5, 10, dark},  {9, 10, dark},
        {10, 10, white}, {7, 8, white},  {7, 12, white}, {7, 50, dark},  {7, 54, dark},
        {7, 49, white},  {5, 52, dark},  {2, 10, face},  {7, 27, face},
        // Separators under the rows, from the row's left edge; white below the last row.
        {16, 20, dark},  {200, 62, dark}, {15, 20, dark}, {200, 63, white}, {200, 150, white},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(image, p.x, p.y), p.color) << p.x << "," << p.y;

    // With the focus the column is shaded dark.
    focus();
    const QImage focused = vivartest::grabImage(list());
    EXPECT_EQ(pixel(focused, 8, 100), SuperColors::getColor(ButtonColor, ShadeDark));
}

} // namespace

namespace {

TEST(TreeListTallTest, RowsAcrossTheOffscreenBandsAreWhole)
{
    // A list 1198 pixels high paints in bands of 512: row 24 (y 504 to 523)
    // straddles the first band's end.
    vivartest::TreeFixture f(300, 1200);
    std::vector<ISuperTreeItem*> items;
    for (int i = 0; i < 50; ++i)
        items.push_back(f.add(KindOption, QString::number(i)));
    items[24]->select(false, false, false);
    const QImage image = vivartest::grabImage(f.list());
    const ColorRef dark = SuperColors::getColor(DarkOutlineColor);
    const ColorRef selected = shadeColor(SuperColors::getColor(ItemColor), ShadeDarker);
    for (int y = 504; y <= 523; ++y)
        EXPECT_EQ(pixel(image, 17, y), selected) << y;
    for (int y : {503, 524, 1028, 1049})
        EXPECT_EQ(pixel(image, 100, y), dark) << y;
    EXPECT_EQ(pixel(image, 100, 1050), SuperColors::getColor(WhiteColor));
    EXPECT_EQ(pixel(image, 15, 1100), dark); // the expander column's last pixel column
}

} // namespace
