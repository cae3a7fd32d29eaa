/*
 * Links items into a hierarchy under the member root and runs selection, scrolling, sorting, saved
 * states and layout around it. create() makes the child windows; until then m_list is null, and
 * the code that uses the list checks for that. Items come in through createItem or insertItem and
 * leave through deleteItem, which drops the selection and hot pointers before it frees them.
 * Selected items form a doubly linked chain with m_selected at its head. Row positions are not
 * stored: they are summed from the visible rows when needed, and m_scroll is subtracted.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItem.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace VivarUzuzedid {

namespace {

// The map is a local static built on the first call, so a kind can be registered from another
// file's static initialiser whatever order those run in.
std::map<int, CSuperTree::KindFactory>& kindFactories()
{
    static std::map<int, CSuperTree::KindFactory> factories;
    return factories;
}

// Character by character over the shorter length, lower-cased: true when
// the first difference puts a after b. A text and its extension stay.
bool textGreater(const QString& a, const QString& b)
{
    // Digits are compared as characters, not as numbers: "Item10" sorts before "Item2" because '1'
    // is below '2' at index 4.
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const QChar ca = a[i].toLower(), cb = b[i].toLower();
        if (ca != cb)
            return ca > cb;
    }
    return false;
}

// Having a child is enough, so an item without the flag sorts among the folders once something is
// inserted under it.
bool isFolder(const SuperTreeItem* item)
{
    return item->firstChildItem() || (item->getFlags() & ItemFlagFolder);
}

} // namespace

void CSuperTree::registerKind(int kind, KindFactory factory)
{
    // A second registration for a kind replaces the first. createItem tests KindPlain and
    // KindOption before it looks here, so a factory stored under either code is not reached.
    kindFactories()[kind] = std::move(factory);
}

CSuperTree::CSuperTree(QWidget* parent) : QWidget(parent)
{
    // insertItem accepts only parents whose m_tree is this tree, so the root must be marked before
    // the first top-level item goes in.
    m_root.m_tree = this;
    // Qt no longer clears the background, so paintEvent has to fill every pixel the children leave
    // uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSuperTree::~CSuperTree()
{
    // Runs while the child windows still exist: Qt deletes them in the QWidget destructor, after
    // this body.
    deleteAllItems();
    // The root is a member and is destroyed after this body, so it must not point back to a tree
    // that is going away.
    m_root.m_tree = nullptr;
}

bool CSuperTree::create(unsigned style, const QRect& rect, QWidget* parent, unsigned flags, int id)
{
    // Only a real change of parent goes through setParent, because Qt hides a widget when it is
    // reparented.
    if (parent && parentWidget() != parent)
        setParent(parent);
    m_style = style;
    m_controlId = id;
    m_panel = (flags & FlagInfoPanel) != 0;
    setObjectName(QStringLiteral("SuperTree"));
    setCursor(Qt::ArrowCursor);
    setGeometry(rect);
    m_root.setAnchor(true);
    SuperColors::instance(true);

    m_list = new CSuperTreeList(this);
    if (!m_list->create(this->rect().adjusted(1, 1, -1, -1), this, ListId))
        return false;
    if (m_panel) {
        m_toggle = new CSuperButton(QStringLiteral("..."), this);
        m_toggle->setFocusPolicy(Qt::NoFocus);
        connect(m_toggle, &QAbstractButton::clicked, this, [this] { setInfoPanelExpanded(!m_panelExpanded); });
        m_info = new CSuperStatic(this);
        // The empty rectangle is enough here: layout() places the text, and it runs from
        // setInfoPanelExpanded below once both panel widgets exist.
        m_info->create(QStringLiteral("[info]"), 0, QRect(), this, 0);
        m_info->customColor = SuperColors::getColor(ItemColor);
        m_info->customColorSet = true;
        m_info->marginX = 5;
        m_info->marginY = 3;
        setInfoPanelExpanded(m_panelExpanded);
    }
    setAcceptDrops(true);
    layout();
    return true;
}

// The answer is read as soon as emit returns, so slots must be connected directly; a queued slot
// would answer too late. The previous m_notifying is put back rather than cleared, so
// isNotifying() stays true for an outer notification when a slot causes another one.
long CSuperTree::sendNotify(int code, ISuperTreeItem* item)
{
    const bool was = m_notifying;
    m_notifying = true;
    m_answer = 0;
    emit notify(code, item);
    const long answer = m_answer;
    m_notifying = was;
    return answer;
}

void CSuperTree::repaintList()
{
    if (m_list)
        m_list->update();
}

void CSuperTree::updateListScroll()
{
    if (m_list)
        m_list->updateScrollBar(true);
}

void CSuperTree::forgetItem(const ISuperTreeItem* item)
{
    // The item pointers are raw, so every holder has to let go of the item before it is freed.
    if (m_list)
        m_list->forgetItem(item);
    if (m_hot == item)
        m_hot = nullptr;
    if (m_selected == item)
        m_selected = nullptr;
}

void CSuperTree::setHotItem(ISuperTreeItem* item)
{
    // The same item again costs no repaint.
    if (m_hot == item)
        return;
    m_hot = item;
    repaintList();
}

// Each visible row takes its height plus one pixel, so after two rows of 20 the third starts at
// 42. An item that is not among the visible rows is never met, and the result is then the height
// of all rows.
int CSuperTree::itemTop(const ISuperTreeItem* item) const
{
    int top = 0;
    for (const SuperTreeItem* row = firstItem(); row && row != item; row = row->nextItem(true))
        top += row->rowHeight() + 1;
    return top;
}

void CSuperTree::clearWholeChain()
{
    if (m_selected)
        clearSelectionChain(m_selected, true);
    m_selected = nullptr;
}

// Three outcomes: range links everything between the clicked item and the chain's tail, toggle
// adds or removes one item, and anything else leaves the item as the sole selection. Range, and
// toggle's adding, need the multi-select flag on both the current head and the new item.
long CSuperTree::selectItem(ISuperTreeItem* target, bool notify, bool toggle, bool range)
{
    SuperTreeItem* item = asTreeItem(target);
    if (!item) {
        clearWholeChain();
        repaintList();
        return 0;
    }
    const bool multi = m_selected && (m_selected->getFlags() & ItemFlagMultiSelect) &&
                       (item->getFlags() & ItemFlagMultiSelect);
    // The tail is the anchor of a range. With B selected, a range to D gives the chain D, C, B; a
    // further range to A again starts from B and gives A, B.
    SuperTreeItem* last = m_selected;
    while (last && last->m_nextSelected)
        last = last->m_nextSelected;

    if (multi && range && item != last) {
        clearWholeChain();
        // The items do not know their order, so the code walks on from the clicked item: meeting
        // the anchor means it lies ahead, otherwise the range is linked backwards.
        bool forward = false;
        for (SuperTreeItem* walk = item->nextItem(false); walk; walk = walk->nextItem(false))
            if (walk == last) {
                forward = true;
                break;
            }
        SuperTreeItem* tail = item;
        for (SuperTreeItem* walk = forward ? item->nextItem(false) : item->prevItem(false); walk && walk != last;
             walk = forward ? walk->nextItem(false) : walk->prevItem(false))
            if (walk->getFlags() & ItemFlagMultiSelect) {
                tail->m_nextSelected = walk;
                walk->m_prevSelected = tail;
                tail = walk;
            }
        tail->m_nextSelected = last;
        last->m_prevSelected = tail;
    } else {
        // Toggling the head removes it and makes the next chain member the head; this path returns
        // without a notification.
        if (item == m_selected) {
            if (toggle) {
                clearSelectionChain(item, false);
                return 0;
            }
            clearWholeChain();
        } else if (!toggle) {
            clearWholeChain();
        }
        if (multi && toggle) {
            // Links mean the item is already in the chain, though not as its head, so toggling
            // takes it out. The notification then carries the remaining head, not the clicked
            // item.
            if (item->m_prevSelected || item->m_nextSelected) {
                clearSelectionChain(item, false);
                if (notify && m_selected)
                    return sendNotify(STN_SELCHANGED, m_selected);
                return 0;
            }
            // A newly added item goes in front of the old head, so getSelectedItem returns the
            // latest pick.
            if (m_selected) {
                item->m_nextSelected = m_selected;
                m_selected->m_prevSelected = item;
            }
        } else {
            clearWholeChain();
        }
    }
    m_selected = item;
    ensureVisible(item);
    repaintList();
    return notify ? sendNotify(STN_SELCHANGED, item) : 0;
}

// With all set, cuts the chain before the item and unlinks everything from there to the tail;
// members in front stay selected. Otherwise only the item leaves and its neighbours are joined: D,
// C, B without C becomes D, B.
void CSuperTree::clearSelectionChain(ISuperTreeItem* target, bool all)
{
    SuperTreeItem* item = asTreeItem(target);
    if (!item)
        return;
    if (all) {
        if (SuperTreeItem* prev = item->m_prevSelected)
            prev->m_nextSelected = nullptr;
        for (SuperTreeItem* walk = item; walk;) {
            SuperTreeItem* next = walk->m_nextSelected;
            walk->m_prevSelected = walk->m_nextSelected = nullptr;
            walk = next;
        }
        if (item == m_selected)
            m_selected = nullptr;
    } else {
        SuperTreeItem* prev = item->m_prevSelected;
        SuperTreeItem* next = item->m_nextSelected;
        if (prev)
            prev->m_nextSelected = next;
        if (next)
            next->m_prevSelected = prev;
        item->m_prevSelected = item->m_nextSelected = nullptr;
        if (item == m_selected)
            m_selected = next;
    }
    repaintList();
}

void CSuperTree::selectChild(ISuperTreeItem* parent, int index)
{
    SuperTreeItem* p = asTreeItem(parent);
    if (!p)
        return;
    // The index counts direct children from 0. One out of range leaves the selection as it was.
    int k = 0;
    for (SuperTreeItem* c = p->firstChildItem(); c; c = c->nextSiblingItem(), ++k)
        if (k == index) {
            selectItem(c, true, false, false);
            return;
        }
}

ISuperTreeItem* CSuperTree::getSelectedItem() const
{
    return m_selected;
}

ISuperTreeItem* CSuperTree::insertItem(ISuperTreeItem* target, ISuperTreeItem* parentItem, unsigned flags)
{
    SuperTreeItem* item = asTreeItem(target);
    SuperTreeItem* parent = parentItem ? asTreeItem(parentItem) : &m_root;
    // An item already linked somewhere, or a parent of another tree, would
    // corrupt the links.
    if (!item || !parent || item->m_parent || item == &m_root || parent->m_tree != this)
        return nullptr;
    item->addFlags(flags);
    // From here the tree owns the item and deleteItem will delete it, so it must have been made
    // with new. After a refusal above it still belongs to the caller.
    parent->appendChild(item);
    // Set before createEditor, so that the item already knows its tree when it makes its editor.
    item->m_tree = this;
    item->createEditor(flags);
    updateListScroll();
    return item;
}

ISuperTreeItem* CSuperTree::createItem(int kind, ISuperTreeItem* parent, unsigned flags)
{
    // Checked before anything is made, so a bad parent leaves nothing to clean up.
    if (parent && !asTreeItem(parent))
        return nullptr;
    ISuperTreeItem* item = nullptr;
    if (kind == KindPlain)
        item = new SuperTreeItem();
    else if (kind == KindOption)
        item = new SuperOptionTreeItem();
    else if (const auto it = kindFactories().find(kind); it != kindFactories().end() && it->second)
        item = it->second();
    if (!item)
        return nullptr;
    // The links live in SuperTreeItem, so a factory product of another class cannot be inserted
    // and is deleted at once.
    if (!asTreeItem(item)) {
        delete item;
        return nullptr;
    }
    return insertItem(item, parent, flags);
}

ISuperTreeItem* CSuperTree::reservedQuery(int)
{
    return nullptr;
}

void CSuperTree::ensureVisible(ISuperTreeItem* target)
{
    SuperTreeItem* item = asTreeItem(target);
    if (!item)
        return;
    // Ancestors are opened first because itemTop counts only visible rows and would not find an
    // item under a closed one.
    for (SuperTreeItem* a = item->parentItem(); a && a != &m_root; a = a->parentItem())
        if (!a->isExpanded())
            a->setExpanded(true, false);
    const int top = itemTop(item);
    const int y = top - m_scroll;
    const int h = item->rowHeight();
    const int client = m_list ? m_list->clientRect().height() : 0;
    // A row too low is brought flush with the bottom edge: top 150, height 20 and a client height
    // of 100 give a scroll of 70. A row above the view is put at the top edge instead.
    if (y + h > client)
        m_scroll = top + h - client;
    if (y < 0)
        m_scroll = std::max(0, top);
    if (m_list) {
        m_list->updateScrollBar(true);
        m_list->update();
    }
}

ISuperTree* CSuperTree::addStyle(unsigned bits)
{
    m_style |= bits;
    return this;
}

ISuperTree* CSuperTree::setStyle(unsigned bits)
{
    m_style = bits;
    return this;
}

unsigned CSuperTree::getStyle() const
{
    return m_style;
}

void CSuperTree::sortLevel(SuperTreeItem* parent, bool recursive, int argument)
{
    std::vector<SuperTreeItem*> children;
    for (SuperTreeItem* c = parent->firstChildItem(); c; c = c->nextSiblingItem())
        children.push_back(c);
    // The children are collected before any links change, and deeper levels are sorted even when
    // this level has fewer than two items.
    if (recursive)
        for (SuperTreeItem* c : children)
            if (c->firstChildItem())
                sortLevel(c, true, argument);
    if (children.size() < 2)
        return;
    // Neighbours are swapped until a pass changes nothing. Ties are not transitive (in "ab", "a",
    // "aa" each neighbouring pair ties, yet "ab" is greater than "aa"), so std::sort, which needs
    // a strict weak ordering, does not fit here.
    for (size_t pass = 0; pass < children.size(); ++pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < children.size(); ++i) {
            SuperTreeItem* a = children[i];
            SuperTreeItem* b = children[i + 1];
            const bool fa = isFolder(a), fb = isFolder(b);
            // A folder stays ahead of a non-folder whatever the texts; the texts decide only
            // between two of the same sort.
            const bool stays = (fa && !fb) || (fa == fb && !textGreater(a->getText(), b->getText()));
            if (!stays) {
                std::swap(children[i], children[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
    // Every sibling link is rewritten and the last one set to null; a leftover link from the old
    // order could turn the list into a loop.
    parent->m_firstChild = children.front();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->m_nextSibling = i + 1 < children.size() ? children[i + 1] : nullptr;
}

void CSuperTree::sortChildren(int argument, ISuperTreeItem* parentItem, bool recursive)
{
    SuperTreeItem* parent = parentItem ? asTreeItem(parentItem) : &m_root;
    if (!parent)
        return;
    sortLevel(parent, recursive, argument);
    repaintList();
}

void CSuperTree::setColumnWidth(int pixels)
{
    const int client = width();
    // A width outside the limits is ignored and the old one stays. A tree 300 pixels wide accepts
    // 21 to 259; one of 61 or less accepts nothing.
    if (pixels > 20 && pixels < client - 40)
        m_columnWidth = pixels;
    update();
    repaintList();
}

int CSuperTree::getColumnWidth() const
{
    return m_columnWidth;
}

CSuperTree::State CSuperTree::recordState(SuperTreeItem* item) const
{
    State state;
    state.name = item->getText();
    state.expanded = item->isExpanded();
    state.selected = item == m_selected;
    // Children of a closed item are not recorded, so restoring leaves whatever is open beneath it
    // alone. The root's children are recorded in any case.
    if (item->isExpanded() || item == &m_root)
        for (SuperTreeItem* c = item->firstChildItem(); c; c = c->nextSiblingItem())
            state.children.push_back(recordState(c));
    return state;
}

void CSuperTree::saveState(int stateId, ISuperTreeItem* target)
{
    SuperTreeItem* item = asTreeItem(target);
    if (!item)
        return;
    State state = recordState(item);
    state.scroll = m_scroll;
    // Saving under an id already in use replaces the earlier state.
    m_states[stateId] = std::move(state);
}

// Only opens items, never closes them. Of a multi-selection only the head was recorded, so a
// single item is selected again.
void CSuperTree::applyState(SuperTreeItem* item, const State& state, bool notify)
{
    if (state.expanded && !item->isExpanded()) {
        item->applyExpanded(true);
    }
    if (state.selected)
        selectItem(item, notify, false, false);
    const size_t n = state.children.size();
    size_t i = 0;
    SuperTreeItem* child = item->firstChildItem();
    while (child && i < n) {
        // The live and saved children are walked side by side, looking one step ahead on a
        // mismatch. Saved A, B against live A, X, B skips X; saved A, B, C against live A, C skips
        // the saved B. If neither fits, the two are paired by position, so a renamed item still
        // gets its state.
        if (child->getText().compare(state.children[i].name, Qt::CaseInsensitive) != 0) {
            SuperTreeItem* next = child->nextSiblingItem();
            if (next && next->getText().compare(state.children[i].name, Qt::CaseInsensitive) == 0) {
                child = next;
                continue;
            }
            if (i + 1 < n && state.children[i + 1].name.compare(child->getText(), Qt::CaseInsensitive) == 0) {
                ++i;
                continue;
            }
        }
        applyState(child, state.children[i], notify);
        child = child->nextSiblingItem();
        ++i;
    }
}

void CSuperTree::restoreState(int stateId, ISuperTreeItem* target, bool notify)
{
    SuperTreeItem* item = asTreeItem(target);
    const auto it = m_states.find(stateId);
    if (!item || it == m_states.end())
        return;
    // Must come before the scroll is restored: selecting an item calls ensureVisible, which may
    // move m_scroll.
    applyState(item, it->second, notify);
    if (it->second.scroll != -1)
        m_scroll = std::max(0, it->second.scroll);
    if (m_list) {
        m_list->updateScrollBar(true);
        m_list->update();
    }
}

void CSuperTree::deleteAllItems()
{
    // With the chain dropped first, the deletions below find no selection to repair.
    clearWholeChain();
    while (SuperTreeItem* last = m_root.lastChildItem())
        deleteItem(last, false);
    repaintList();
}

// Deletes descendants before the item, last child first, so the owner hears of them before their
// parent. With childrenOnly the item itself stays and the result is true.
bool CSuperTree::deleteItem(ISuperTreeItem* target, bool childrenOnly)
{
    SuperTreeItem* item = asTreeItem(target);
    if (!item)
        return false;
    while (SuperTreeItem* last = item->lastChildItem())
        deleteItem(last, false);
    if (childrenOnly)
        return childrenOnly;
    // The root is a member of the tree and cannot be deleted; a call for it only empties the tree
    // and returns false.
    if (item == &m_root)
        return false;
    // Deleting the head drops the whole selection; deleting another member takes only that one out
    // of the chain.
    if (item == m_selected)
        clearSelectionChain(item, true);
    else if (item->m_prevSelected || item->m_nextSelected)
        clearSelectionChain(item, false);
    if (m_hot == item)
        m_hot = nullptr;
    item->unlinkFromParent();
    // Sent after the item has left its parent but before its editor and memory go: a slot can
    // still read the item but must not keep the pointer.
    sendNotify(STN_DELETEITEM, item);
    item->destroyEditor();
    delete static_cast<ISuperTreeItem*>(item);
    updateListScroll();
    return true;
}

void CSuperTree::setInfoText(const QString& text)
{
    if (m_info)
        m_info->setText(text);
}

ISuperTree* CSuperTree::setInfoPanelHeight(int pixels)
{
    // Only stored; the next layout() applies it. A height of -1 stands for DefaultPanelHeight.
    m_panelHeight = pixels;
    return this;
}

bool CSuperTree::isAnyItemEditing() const
{
    // Walks with nextItem(false) rather than the visible order that itemTop uses.
    for (const SuperTreeItem* item = firstItem(); item; item = item->nextItem(false))
        if (item->isEditing())
            return true;
    return false;
}

void CSuperTree::setInfoPanelExpanded(bool expanded)
{
    // Works before create() too: the value is kept, and create() applies it when it makes the
    // panel.
    m_panelExpanded = expanded;
    if (m_toggle)
        m_toggle->setArrowKind(expanded ? 1 : 2);
    layout();
    update();
}

void CSuperTree::layout()
{
    if (!m_list)
        return;
    const QRect r = rect().adjusted(1, 1, -1, -1);
    // QRect::bottom() is one less than top plus height, so the exclusive edge is computed here. At
    // height 300 it is 299; an open panel of 75 puts bottom at 224, the list on rows 1 to 223, the
    // button at 227 and the text at 234 with height 66.
    const int rBottom = r.top() + r.height();
    int bottom = rBottom;
    if (m_panel)
        bottom = m_panelExpanded ? rBottom - (m_panelHeight == -1 ? DefaultPanelHeight : m_panelHeight)
                                 : rBottom - CollapsedPanelHeight;
    m_list->setGeometry(QRect(r.left(), r.top(), r.width(), std::max(0, bottom - r.top())));
    if (m_panel && m_toggle && m_info) {
        m_toggle->setGeometry(QRect(r.left() - 1, bottom + 3, r.width() + 2, 8));
        m_info->setGeometry(QRect(r.left() - 1, bottom + 10, r.width() + 2, std::max(0, height() - bottom - 10)));
    }
    m_list->updateScrollBar(true);
}

void CSuperTree::resizeEvent(QResizeEvent*)
{
    layout();
}

void CSuperTree::paintEvent(QPaintEvent*)
{
    SuperColors::instance(true);
    // Only the frame and the gaps between the children show: painted
    // straight into the window's picture, which is already off-screen (a
    // second buffer the size of the tree would cost a full-size blend).
    QPainter p(this);
    // The children's rectangles are cut out so that the fill below does not paint over them; a
    // hidden child's area is filled.
    QRegion rest(rect());
    for (QWidget* child : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_toggle),
                           static_cast<QWidget*>(m_info)})
        if (child && child->isVisible())
            rest -= child->geometry();
    p.setClipRegion(rest);
    p.fillRect(rect(), toQColor(SystemButtonFace));
    const int listBottom = m_list ? m_list->geometry().top() + m_list->geometry().height() : height();
    // The extra pixel puts the frame's last row just under the list: a list ending before row 224
    // gets a frame 225 high.
    frameRect(p, QRect(0, 0, width(), listBottom + 1), SuperColors::getColor(DarkOutlineColor));
}

Qt::DropAction CSuperTree::onDragEnter(unsigned, const QPoint&)
{
    return Qt::CopyAction;
}

Qt::DropAction CSuperTree::onDragOver(unsigned, const QPoint&)
{
    return Qt::CopyAction;
}

bool CSuperTree::onDrop(Qt::DropAction, const QPoint&)
{
    return false;
}

void CSuperTree::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(onDragEnter(event->modifiers(), event->position().toPoint()));
    // Plain accept() keeps the action the hook chose; acceptProposedAction() would replace it with
    // the proposed one.
    event->accept();
}

void CSuperTree::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(onDragOver(event->modifiers(), event->position().toPoint()));
    event->accept();
}

void CSuperTree::dropEvent(QDropEvent* event)
{
    // A derived class takes a drop by overriding onDrop to return true.
    if (onDrop(event->dropAction(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace VivarUzuzedid
