// The option tree: the selection with its multi-selection chain, sorting,
// the name column's limits, saved states, bringing items into view,
// deleting, the information panel and the drop target.

#include "TreeTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

using namespace VivarUzuzedid;
using vivartest::Note;

namespace {

class SuperTreeTest : public ::testing::Test {
protected:
    vivartest::TreeFixture f;

    std::vector<ISuperTreeItem*> chain()
    {
        std::vector<ISuperTreeItem*> items;
        for (ISuperTreeItem* i = f.tree->getSelectedItem(); i; i = i->getNextSelected())
            items.push_back(i);
        return items;
    }
    std::vector<std::string> texts(ISuperTreeItem* parent)
    {
        std::vector<std::string> out;
        for (ISuperTreeItem* c = parent ? parent->getFirstChild() : f.tree->firstItem(); c; c = c->getNextSibling())
            out.push_back(c->getText().toStdString());
        return out;
    }
};

TEST_F(SuperTreeTest, SelectionChain)
{
    constexpr unsigned M = ItemFlagMultiSelect;
    ISuperTreeItem* a = f.add(KindPlain, "a", nullptr, M);
    ISuperTreeItem* folder = f.add(KindPlain, "folder", nullptr, M); // collapsed
    ISuperTreeItem* inner = f.add(KindPlain, "inner", folder, M);
    ISuperTreeItem* lone = f.add(KindPlain, "lone"); // not multi
    ISuperTreeItem* b = f.add(KindPlain, "b", nullptr, M);
    ISuperTreeItem* c = f.add(KindPlain, "c", nullptr, M);
    f.take();

    // A range walks every item between, collapsed ones included, keeping the multi ones.
    EXPECT_EQ(a->select(true, false, false), 0);
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_SELCHANGED, a}}));
    b->select(true, false, true);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{b, inner, folder, a}));
    EXPECT_TRUE(inner->isSelected(true));
    EXPECT_FALSE(inner->isSelected(false));
    EXPECT_FALSE(lone->isSelected(true));
    EXPECT_FALSE(folder->isExpanded()); // the range does not open the folder

    // The range ends at the chain's last item.
    c->select(false, false, true);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{c, b, inner, folder, a}));

    // Toggling the head out makes the next item the selected one.
    f.take();
    c->select(true, true, false);
    EXPECT_EQ(f.tree->getSelectedItem(), b);
    EXPECT_FALSE(c->isSelected(true));
    // Toggling a member out reports the (unchanged) selected item.
    inner->select(true, true, false);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{b, folder, a}));
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_SELCHANGED, b}}));
    // Toggling one in puts it in front.
    c->select(false, true, false);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{c, b, folder, a}));

    // A range or toggle to an item without the multi flag is a plain selection.
    lone->select(false, true, true);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{lone}));
    EXPECT_FALSE(a->isSelected(true));
    b->select(false, false, true);
    EXPECT_EQ(chain(), (std::vector<ISuperTreeItem*>{b}));

    // No item: no selection.
    EXPECT_EQ(f.tree->selectItem(nullptr, true, false, false), 0);
    EXPECT_EQ(f.tree->getSelectedItem(), nullptr);
    EXPECT_FALSE(b->isSelected(true));

    // selectChild picks by position, with notification; a missing index does nothing.
    f.take();
    f.tree->selectChild(folder, 0);
    EXPECT_EQ(f.tree->getSelectedItem(), inner);
    f.tree->selectChild(folder, 1);
    EXPECT_EQ(f.tree->getSelectedItem(), inner);
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_EXPANDED, folder}, {STN_SELCHANGED, inner}}));
}

TEST_F(SuperTreeTest, SortingPutsFoldersFirstAndNeverSwapsAPrefix)
{
    struct Case {
        std::vector<const char*> in;
        std::vector<const char*> folders; // by flag
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {{"beta", "Alpha", "zeta"}, {"zeta"}, {"zeta", "Alpha", "beta"}},
        {{"abc", "ab"}, {}, {"abc", "ab"}},
        {{"ab", "abc"}, {}, {"ab", "abc"}},
        {{"d", "C", "b", "A"}, {}, {"A", "b", "C", "d"}},
        {{"y", "x"}, {"y", "x"}, {"x", "y"}},
        {{"only"}, {}, {"only"}},
    };
    for (const Case& c : cases) {
        f.tree->deleteAllItems();
        for (const char* text : c.in) {
            bool folder = false;
            for (const char* name : c.folders)
                folder = folder || std::string(name) == text;
            f.add(KindPlain, text, nullptr, folder ? unsigned(ItemFlagFolder) : 0u);
        }
        f.tree->sortChildren(0, nullptr, false);
        EXPECT_EQ(texts(nullptr), c.out);
    }

    // An item with children is a folder; recursive sorting reaches the children.
    f.tree->deleteAllItems();
    f.add(KindPlain, "m");
    ISuperTreeItem* parent = f.add(KindPlain, "z");
    f.add(KindPlain, "q", parent);
    f.add(KindPlain, "p", parent);
    f.tree->sortChildren(0, nullptr, false);
    EXPECT_EQ(texts(nullptr), (std::vector<std::string>{"z", "m"}));
    EXPECT_EQ(texts(parent), (std::vector<std::string>{"q", "p"}));
    f.tree->sortChildren(0, nullptr, true);
    EXPECT_EQ(texts(parent), (std::vector<std::string>{"p", "q"}));
}

TEST_F(SuperTreeTest, ColumnWidthLimits)
{
    struct Case {
        int treeWidth, pixels;
        bool accepted;
    };
    const Case cases[] = {{300, 20, false}, {300, 21, true}, {62, 21, true}, {61, 21, false},
                          {300, 259, true}, {300, 260, false}, {300, -5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.treeWidth * 1000 + c.pixels);
        f.tree->resize(c.treeWidth, 200);
        f.tree->setColumnWidth(100);
        const int before = f.tree->getColumnWidth();
        f.tree->setColumnWidth(c.pixels);
        EXPECT_EQ(f.tree->getColumnWidth(), c.accepted ? c.pixels : before);
    }
}

TEST_F(SuperTreeTest, RestoreToleratesOneInsertionOrRemoval)
{
    ISuperTreeItem* a = f.add(KindPlain, "a");
    f.add(KindPlain, "a1", a);
    ISuperTreeItem* b = f.add(KindPlain, "b");
    ISuperTreeItem* b1 = f.add(KindPlain, "b1", b);
    f.add(KindPlain, "b11", b1);
    ISuperTreeItem* c = f.add(KindPlain, "c");
    f.add(KindPlain, "c1", c);
    b->setExpanded(true, false);
    b1->setExpanded(true, false);
    c->setExpanded(true, false);
    b1->select(false, false, false);
    f.tree->saveState(1, f.tree->rootItem());

    // Insertion: a new item before b. Removal: a is gone.
    for (bool insertion : {true, false}) {
        SCOPED_TRACE(insertion);
        f.tree->deleteAllItems();
        if (insertion)
            f.add(KindPlain, "a");
        f.add(KindPlain, "new");
        ISuperTreeItem* nb = f.add(KindPlain, "B"); // names match without regard to case
        ISuperTreeItem* nb1 = f.add(KindPlain, "b1", nb);
        ISuperTreeItem* nb11 = f.add(KindPlain, "b11", nb1);
        f.add(KindPlain, "x", nb11);
        ISuperTreeItem* nc = f.add(KindPlain, "c");
        f.add(KindPlain, "c1", nc);
        f.take();
        f.tree->restoreState(1, f.tree->rootItem(), true);
        EXPECT_TRUE(nb->isExpanded());
        EXPECT_TRUE(nb1->isExpanded());
        EXPECT_FALSE(nb11->isExpanded());
        EXPECT_TRUE(nc->isExpanded());
        EXPECT_FALSE(f.tree->firstItem()->isExpanded());
        EXPECT_EQ(f.tree->getSelectedItem(), nb1);
        const std::vector<Note> notes = f.take();
        EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{STN_SELCHANGED, nb1}), 1);
    }
    // An unknown id and no item change nothing.
    f.tree->selectItem(nullptr, false, false, false);
    f.tree->restoreState(2, f.tree->rootItem(), true);
    f.tree->restoreState(1, nullptr, true);
    EXPECT_EQ(f.tree->getSelectedItem(), nullptr);
}

TEST_F(SuperTreeTest, RestoreBringsBackTheScrollOffset)
{
    for (int i = 0; i < 30; ++i)
        f.add(KindPlain, QString::number(i));
    f.tree->setScrollOffset(105);
    f.tree->saveState(4, f.tree->rootItem());
    f.tree->setScrollOffset(0);
    f.tree->restoreState(4, f.tree->rootItem(), false);
    EXPECT_EQ(f.tree->scrollOffset(), 105);
    // Fewer rows now: the offset is limited to the content.
    f.tree->deleteAllItems();
    for (int i = 0; i < 10; ++i)
        f.add(KindPlain, QString::number(i));
    f.tree->restoreState(4, f.tree->rootItem(), false);
    EXPECT_EQ(f.tree->scrollOffset(), 10 * 21 - 1 - f.list().height());
}

TEST_F(SuperTreeTest, EnsureVisibleOpensAncestorsAndScrolls)
{
    // The list is 198 pixels high: rows 0 to 8 fit whole.
    for (int i = 0; i < 12; ++i)
        f.add(KindPlain, QString::number(i));
    ISuperTreeItem* outer = f.add(KindPlain, "outer");
    ISuperTreeItem* middle = f.add(KindPlain, "middle", outer);
    ISuperTreeItem* deep = f.add(KindPlain, "deep", middle);
    f.add(KindPlain, "after");
    f.take();
    f.tree->ensureVisible(deep);
    EXPECT_TRUE(outer->isExpanded());
    EXPECT_TRUE(middle->isExpanded());
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_EXPANDED, middle}, {STN_EXPANDED, outer}}));
    // deep is row 14: its bottom sits at the list's bottom edge.
    const int top = 14 * 21;
    EXPECT_EQ(f.tree->itemTop(deep), top);
    EXPECT_EQ(f.tree->scrollOffset(), top + 20 - f.list().height());
    // An item above the view scrolls to its top.
    f.tree->ensureVisible(f.tree->firstItem()->getNextSibling());
    EXPECT_EQ(f.tree->scrollOffset(), 21);
    f.tree->ensureVisible(nullptr);
    EXPECT_EQ(f.tree->scrollOffset(), 21);
}

TEST_F(SuperTreeTest, DeletingNotifiesBeforeTheEditorGoes)
{
    ISuperTreeItem* a = f.tree->insertItem(new vivartest::LoggedItem(f.notes), nullptr, 0);
    ISuperTreeItem* a1 = f.tree->insertItem(new vivartest::LoggedItem(f.notes), a, 0);
    ISuperTreeItem* a2 = f.tree->insertItem(new vivartest::LoggedItem(f.notes), a, 0);
    ISuperTreeItem* b = f.add(KindOption, "b");
    a->select(false, false, false);
    f.tree->setHotItem(a);
    f.take();
    EXPECT_TRUE(f.tree->deleteItem(a, false));
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_DELETEITEM, a2},
                                           {vivartest::EditorDestroyed, a2},
                                           {STN_DELETEITEM, a1},
                                           {vivartest::EditorDestroyed, a1},
                                           {STN_DELETEITEM, a},
                                           {vivartest::EditorDestroyed, a}}));
    EXPECT_EQ(f.tree->getSelectedItem(), nullptr);
    EXPECT_EQ(f.tree->hotItem(), nullptr);
    EXPECT_EQ(f.tree->firstItem(), b);

    // Children only: the item stays.
    ISuperTreeItem* b1 = f.add(KindPlain, "b1", b);
    f.take();
    EXPECT_TRUE(f.tree->deleteItem(b, true));
    EXPECT_EQ(f.take(), (std::vector<Note>{{STN_DELETEITEM, b1}}));
    EXPECT_EQ(b->getFirstChild(), nullptr);
    EXPECT_FALSE(f.tree->deleteItem(nullptr, false));

    // Deleting a chained item leaves the rest of the chain.
    ISuperTreeItem* m1 = f.add(KindPlain, "m1", nullptr, ItemFlagMultiSelect);
    ISuperTreeItem* m2 = f.add(KindPlain, "m2", nullptr, ItemFlagMultiSelect);
    ISuperTreeItem* m3 = f.add(KindPlain, "m3", nullptr, ItemFlagMultiSelect);
    m1->select(false, false, false);
    m3->select(false, false, true); // m3, m2, m1
    m2->deleteItem();
    EXPECT_EQ(f.tree->getSelectedItem(), m3);
    EXPECT_EQ(m3->getNextSelected(), m1);
    EXPECT_EQ(m1->getPrevSelected(), m3);

    f.take();
    f.tree->deleteAllItems();
    EXPECT_EQ(f.tree->firstItem(), nullptr);
    EXPECT_EQ(f.tree->getSelectedItem(), nullptr);
    EXPECT_EQ(f.take().size(), 3u); // b, m1, m3
}

TEST_F(SuperTreeTest, AnyItemEditingLooksIntoCollapsedItems)
{
    ISuperTreeItem* group = f.add(KindPlain, "g");
    ISuperTreeItem* option = f.add(KindOption, "o", group);
    EXPECT_FALSE(f.tree->isAnyItemEditing());
    option->beginEdit(nullptr);
    group->setExpanded(false, false);
    EXPECT_TRUE(f.tree->isAnyItemEditing());
    option->endEdit();
    EXPECT_FALSE(f.tree->isAnyItemEditing());
}

TEST_F(SuperTreeTest, NotificationsCarryTheAnswerAndTheNotifyingFlag)
{
    ISuperTreeItem* a = f.add(KindPlain, "a");
    bool notifying = false;
    QObject listener; // goes before the flag: the tree notifies again when it is destroyed
    QObject::connect(f.tree, &CSuperTree::notify, &listener,
                     [&](int, ISuperTreeItem*) { notifying = f.tree->isNotifying(); });
    f.answer = 42;
    EXPECT_EQ(a->select(true, false, false), 42);
    EXPECT_TRUE(notifying);
    EXPECT_FALSE(f.tree->isNotifying());
    // A tree nobody listens to gets 0.
    CSuperTree lonely;
    lonely.create(0, QRect(0, 0, 100, 100), nullptr, 0, 1);
    ISuperTreeItem* item = lonely.createItem(KindPlain, nullptr, 0);
    EXPECT_EQ(item->select(true, false, false), 0);
    EXPECT_EQ(lonely.reservedQuery(5), nullptr);
    // Drags are answered with copy, drops refused.
    EXPECT_EQ(lonely.onDragEnter(0, QPoint(1, 1)), Qt::CopyAction);
    EXPECT_EQ(lonely.onDragOver(0, QPoint(1, 1)), Qt::CopyAction);
    EXPECT_FALSE(lonely.onDrop(Qt::CopyAction, QPoint(1, 1)));
    EXPECT_EQ(lonely.addStyle(4)->addStyle(1)->getStyle(), 5u);

    // Inserting an item that is already linked, or under another tree's
    // item, is refused and leaves both trees as they were.
    ISuperTreeItem* mine = f.add(KindPlain, "mine");
    EXPECT_EQ(f.tree->insertItem(mine, a, 0), nullptr);
    EXPECT_EQ(f.tree->insertItem(f.tree->rootItem(), a, 0), nullptr);
    auto* stray = new SuperTreeItem();
    EXPECT_EQ(f.tree->insertItem(stray, item, 0), nullptr);
    EXPECT_EQ(f.tree->insertItem(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(a->getFirstChild(), nullptr);
    EXPECT_EQ(a->getNextSibling(), mine);
    EXPECT_EQ(item->getFirstChild(), nullptr);
    EXPECT_EQ(f.tree->insertItem(stray, a, 3), stray);
    EXPECT_EQ(stray->getFlags(), 3u);
}

TEST(SuperTreePanelTest, InformationPanelLayoutAndToggle)
{
    vivartest::TreeFixture f(300, 200, CSuperTree::FlagInfoPanel);
    CSuperButton* toggle = f.tree->infoToggle();
    CSuperStatic* info = f.tree->infoText();
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(toggle->text(), "...");
    EXPECT_EQ(info->text(), "[info]");
    EXPECT_EQ(f.list().objectName(), "SuperTreeList");

    // Collapsed: 10 pixels for the panel.
    EXPECT_FALSE(f.tree->isInfoPanelExpanded());
    EXPECT_EQ(f.list().geometry(), QRect(1, 1, 298, 188));
    EXPECT_EQ(toggle->geometry(), QRect(0, 192, 300, 8));
    // The button toggles the panel: 75 pixels.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(150, 4));
    EXPECT_TRUE(f.tree->isInfoPanelExpanded());
    EXPECT_EQ(f.list().geometry(), QRect(1, 1, 298, 123));
    EXPECT_EQ(toggle->geometry(), QRect(0, 127, 300, 8));
    EXPECT_EQ(info->geometry(), QRect(0, 134, 300, 66));
    // A chosen height counts from the next layout.
    f.tree->setInfoPanelHeight(50)->setInfoText("Speed of the server");
    EXPECT_EQ(info->text(), "Speed of the server");
    EXPECT_EQ(f.list().geometry().height(), 123);
    f.tree->setInfoPanelExpanded(true);
    EXPECT_EQ(f.list().geometry(), QRect(1, 1, 298, 148));

    // The frame around the list in the outline colour, the rest button face.
    const QImage image = vivartest::grabImage(*f.tree);
    EXPECT_EQ(vivartest::pixel(image, 0, 0), SuperColors::getColor(DarkOutlineColor));
    EXPECT_EQ(vivartest::pixel(image, 0, 149), SuperColors::getColor(DarkOutlineColor));
    EXPECT_EQ(vivartest::pixel(image, 0, 151), SystemButtonFace);

    // Without the flag there is no panel and the list fills the tree.
    vivartest::TreeFixture plain(300, 200);
    EXPECT_EQ(plain.tree->infoToggle(), nullptr);
    EXPECT_EQ(plain.list().geometry(), QRect(1, 1, 298, 198));
}

} // namespace
