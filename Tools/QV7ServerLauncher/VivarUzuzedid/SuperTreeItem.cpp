/*
 * Keeps one row of a tree as a node in hand-linked lists and paints its name column. Children form
 * a singly linked chain from m_firstChild through m_nextSibling, so stepping backward or finding
 * the last child means a walk from the parent's first child. Creation, deletion and selection are
 * passed to the tree in m_tree; while that pointer is null they do nothing or return null or 0,
 * apart from a duplicate found by addChild. Painting starts in draw, which takes the indent from
 * the parent links and the fill from the selection state, and ends with the connector lines.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeItem.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <QFontMetrics>
#include <QPainter>

namespace VivarUzuzedid {

// Gives null for a null pointer and for an item that implements the interface without deriving
// from SuperTreeItem, so the result needs a check.
SuperTreeItem* asTreeItem(ISuperTreeItem* item)
{
    return dynamic_cast<SuperTreeItem*>(item);
}

SuperTreeItem::SuperTreeItem() : m_background(SuperColors::getColor(ItemColor)) {}

SuperTreeItem::~SuperTreeItem()
{
    // The tree is told while the object still exists, so that it can drop pointers to this item.
    if (m_tree)
        m_tree->forgetItem(this);
}

bool SuperTreeItem::endEdit()
{
    return true;
}

void SuperTreeItem::setBitmap(int bitmapKey)
{
    SuperColors::instance(true);
    const CSuperBitmap* held = SuperBitmaps::instance(false).bitmap(bitmapKey);
    // A key without an image at this moment is stored as -1, so a picture added to the table later
    // does not appear until setBitmap is called again.
    m_bitmapKey = held && held->hasImage() ? bitmapKey : -1;
}

const CSuperBitmap* SuperTreeItem::bitmap() const
{
    if (m_bitmapKey < 0)
        return nullptr;
    const CSuperBitmap* held = SuperBitmaps::instance(false).bitmap(m_bitmapKey);
    // Checked again at each use because the table may have changed since setBitmap accepted the
    // key.
    return held && held->hasImage() ? held : nullptr;
}

void SuperTreeItem::setFont(int fontIndex)
{
    m_font = fontIndex;
}

void SuperTreeItem::setText(const QString& text)
{
    m_text = text;
}

QString SuperTreeItem::getText() const
{
    return m_text;
}

void SuperTreeItem::setHelpText(const QString& text)
{
    m_helpText = text;
}

QString SuperTreeItem::getHelpText() const
{
    return m_helpText;
}

void SuperTreeItem::setBackgroundColor(ColorRef color)
{
    m_background = color;
    // From here on currentBackground returns this colour as it is, and the dimmed and lit states
    // no longer affect it.
    m_customColor = true;
}

void SuperTreeItem::setDimmed(bool on)
{
    m_dimmed = on;
    // Dimmed and lit exclude each other, and either setter clears the other state even when called
    // with false.
    m_lit = false;
}

void SuperTreeItem::setLit(bool on)
{
    m_lit = on;
    m_dimmed = false;
}

void SuperTreeItem::setExtraData(int value)
{
    m_extraData = value;
}

void SuperTreeItem::setRowHeight(int pixels)
{
    m_rowHeight = pixels;
}

void SuperTreeItem::setTag(int tag)
{
    m_tag = tag;
}

int SuperTreeItem::getTag() const
{
    return m_tag;
}

void SuperTreeItem::setUserData(void* data)
{
    m_userData = data;
}

void* SuperTreeItem::getUserData() const
{
    return m_userData;
}

bool SuperTreeItem::isExpanded() const
{
    return m_expanded;
}

// Notifies on the change from closed to open, not when an open item is opened again or when one
// closes. The new state is stored first, so a handler that asks isExpanded gets true.
void SuperTreeItem::applyExpanded(bool expand)
{
    const bool opens = expand && !m_expanded;
    m_expanded = expand;
    if (opens && m_tree)
        m_tree->sendNotify(STN_EXPANDED, this);
}

void SuperTreeItem::setExpanded(bool expand, bool applyToFollowing)
{
    applyExpanded(expand);
    // The walk does not stop at this item's descendants: nextItem climbs to later siblings and to
    // those of the ancestors, so it reaches every item after this one in the tree. Passing false
    // includes items under closed parents, which keeps the walk complete while it is closing them.
    if (applyToFollowing)
        for (SuperTreeItem* item = nextItem(false); item; item = item->nextItem(false))
            item->applyExpanded(expand);
    // Done once after the whole walk, since the state of many items may have changed.
    if (m_tree)
        m_tree->updateListScroll();
}

void SuperTreeItem::setAnchor(bool on)
{
    m_anchor = on;
}

bool SuperTreeItem::isAnchor() const
{
    return m_anchor;
}

int SuperTreeItem::select(bool notify, bool toggle, bool range)
{
    return m_tree ? static_cast<int>(m_tree->selectItem(this, notify, toggle, range)) : 0;
}

void SuperTreeItem::clearSelection(bool all)
{
    if (m_tree)
        m_tree->clearSelectionChain(this, all);
}

bool SuperTreeItem::isSelected(bool includeChain) const
{
    if (m_tree && m_tree->getSelectedItem() == this)
        return true;
    // Members of the multi-selection chain are recognised by having a neighbour in it; a lone item
    // without links counts only as the tree's selected item.
    return includeChain && (m_nextSelected || m_prevSelected);
}

void SuperTreeItem::setReadOnly(bool on)
{
    m_readOnly = on;
}

// Counts the ancestors up to the root or the nearest anchor, with the anchor itself left out. A
// child of an anchor is therefore at level 0 and its own child at level 1, which starts the
// indentation afresh below an anchor.
int SuperTreeItem::getLevel() const
{
    int level = 0;
    for (const SuperTreeItem* p = m_parent; p && !p->m_anchor; p = p->m_parent)
        ++level;
    return level;
}

int SuperTreeItem::getIndex() const
{
    if (!m_parent)
        return 0;
    int index = 0;
    // Position among the siblings, found by counting from the first child: the third child gets 2.
    for (const SuperTreeItem* c = m_parent->m_firstChild; c && c != this; c = c->m_nextSibling)
        ++index;
    return index;
}

ISuperTreeItem* SuperTreeItem::insertChild(ISuperTreeItem* item, unsigned flags)
{
    return m_tree ? m_tree->insertItem(item, this, flags) : nullptr;
}

ISuperTreeItem* SuperTreeItem::addChild(int kind, const QString& text, int tag, int bitmapKey, bool unique,
                                        unsigned flags)
{
    // Looks at direct children and ignores case. A match is returned as it stands: the tag, bitmap
    // and flags passed in are not applied to it. This search also works without a tree, while
    // making a new child needs one.
    if (unique)
        for (SuperTreeItem* c = m_firstChild; c; c = c->m_nextSibling)
            if (c->m_text.compare(text, Qt::CaseInsensitive) == 0)
                return c;
    if (!m_tree)
        return nullptr;
    ISuperTreeItem* item = m_tree->createItem(kind, this, flags);
    if (!item)
        return nullptr;
    item->setText(text);
    item->setTag(tag);
    item->setBitmap(bitmapKey);
    return item;
}

ISuperTreeItem* SuperTreeItem::createChild(int kind, unsigned flags)
{
    return m_tree ? m_tree->createItem(kind, this, flags) : nullptr;
}

void SuperTreeItem::deleteChildren()
{
    if (!m_tree)
        return;
    // The item itself has to survive this call, because m_tree is read again on the next line.
    m_tree->deleteItem(this, true);
    m_tree->repaintList();
}

void SuperTreeItem::deleteItem()
{
    if (m_tree)
        m_tree->deleteItem(this, false);
}

unsigned SuperTreeItem::addFlags(unsigned bits)
{
    m_flags |= bits;
    // Returns the bits passed in, not the combined flags; getFlags gives those.
    return bits;
}

void SuperTreeItem::setFlags(unsigned bits)
{
    m_flags = bits;
}

unsigned SuperTreeItem::getFlags() const
{
    return m_flags;
}

// Steps in the order the rows are shown: first child, then next sibling, then the next sibling of
// the closest ancestor that has one. With visibleOnly the children of a closed item are skipped,
// but the ancestors of the starting item are not checked, so a visible start is needed for a
// visible result.
SuperTreeItem* SuperTreeItem::nextItem(bool visibleOnly) const
{
    if (m_firstChild && (!visibleOnly || m_expanded))
        return m_firstChild;
    for (const SuperTreeItem* p = this; p; p = p->m_parent)
        if (p->m_nextSibling)
            return p->m_nextSibling;
    return nullptr;
}

SuperTreeItem* SuperTreeItem::prevSiblingItem() const
{
    if (!m_parent || m_parent->m_firstChild == this)
        return nullptr;
    SuperTreeItem* c = m_parent->m_firstChild;
    // There is no backward link, so the cost grows with the number of siblings before this one.
    while (c && c->m_nextSibling != this)
        c = c->m_nextSibling;
    return c;
}

SuperTreeItem* SuperTreeItem::lastChildItem() const
{
    SuperTreeItem* c = m_firstChild;
    while (c && c->m_nextSibling)
        c = c->m_nextSibling;
    return c;
}

// The reverse of nextItem: the deepest last descendant of the previous sibling, or the parent when
// there is no such sibling.
SuperTreeItem* SuperTreeItem::prevItem(bool visibleOnly) const
{
    SuperTreeItem* prev = prevSiblingItem();
    // A parent without a parent of its own is the root, which is not a row, so the first top-level
    // item has no predecessor.
    if (!prev)
        return m_parent && m_parent->m_parent ? m_parent : nullptr;
    // With visibleOnly the descent stops at the first closed item, since its children are not
    // shown.
    while (prev->m_firstChild && (!visibleOnly || prev->m_expanded))
        prev = prev->lastChildItem();
    return prev;
}

ISuperTreeItem* SuperTreeItem::getNext(bool visibleOnly) const
{
    return nextItem(visibleOnly);
}

ISuperTreeItem* SuperTreeItem::getPrev(bool visibleOnly) const
{
    return prevItem(visibleOnly);
}

ISuperTreeItem* SuperTreeItem::getFirstChild() const
{
    return m_firstChild;
}

ISuperTreeItem* SuperTreeItem::getLastChild() const
{
    return lastChildItem();
}

ISuperTreeItem* SuperTreeItem::getNextSibling() const
{
    return m_nextSibling;
}

ISuperTreeItem* SuperTreeItem::getPrevSibling() const
{
    return prevSiblingItem();
}

ISuperTreeItem* SuperTreeItem::getParent() const
{
    return m_parent;
}

ISuperTreeItem* SuperTreeItem::getNextSelected() const
{
    return m_nextSelected;
}

ISuperTreeItem* SuperTreeItem::getPrevSelected() const
{
    return m_prevSelected;
}

// The child must not be in another list: its old links are overwritten here without repairing that
// list. Finding the end takes a walk over the present children.
void SuperTreeItem::appendChild(SuperTreeItem* child)
{
    child->m_parent = this;
    child->m_nextSibling = nullptr;
    if (SuperTreeItem* last = lastChildItem())
        last->m_nextSibling = child;
    else
        m_firstChild = child;
}

void SuperTreeItem::unlinkFromParent()
{
    if (!m_parent)
        return;
    // The predecessor, or the parent's first link, has to take over m_nextSibling before it is
    // cleared below. The item's own children stay attached to it.
    if (SuperTreeItem* prev = prevSiblingItem())
        prev->m_nextSibling = m_nextSibling;
    else
        m_parent->m_firstChild = m_nextSibling;
    m_nextSibling = nullptr;
    m_parent = nullptr;
}

// Both items need the same parent, with second directly after first. For A, B, C, D with B and C
// exchanged, B then points to D, C to B and A to C.
void SuperTreeItem::swapAdjacent(SuperTreeItem* first, SuperTreeItem* second)
{
    SuperTreeItem* parent = first->m_parent;
    // Looked up before any link changes, because the search follows the very links that are
    // rewritten next.
    SuperTreeItem* before = first->prevSiblingItem();
    first->m_nextSibling = second->m_nextSibling;
    second->m_nextSibling = first;
    // Without a predecessor, first headed the list, so the parent must now start at second.
    if (before)
        before->m_nextSibling = second;
    else
        parent->m_firstChild = second;
}

bool SuperTreeItem::moveUp()
{
    SuperTreeItem* prev = prevSiblingItem();
    if (!prev)
        return false;
    swapAdjacent(prev, this);
    if (m_tree)
        m_tree->repaintList();
    return true;
}

bool SuperTreeItem::moveDown()
{
    if (!m_nextSibling)
        return false;
    swapAdjacent(this, m_nextSibling);
    if (m_tree)
        m_tree->repaintList();
    return true;
}

// A plain row has no value, choices or editor, so these overrides do nothing or return empty
// results.
void SuperTreeItem::setValue(const QString&) {}

QString SuperTreeItem::getValue() const
{
    return QString();
}

void SuperTreeItem::setName(const QString& text)
{
    m_name = text;
}

QString SuperTreeItem::getName() const
{
    return m_name;
}

void SuperTreeItem::addChoice(const QString&) {}
void SuperTreeItem::selectChoice(const QString&) {}
void SuperTreeItem::setRange(const QString&) {}
void SuperTreeItem::setStep(const QString&) {}
void SuperTreeItem::createEditor(unsigned) {}

QWidget* SuperTreeItem::getEditorWindow() const
{
    return nullptr;
}

// Selects the row and leaves the flag untouched, so a caller that set it to false still sees the
// click as not handled. The pointer may be null, as it is when editing moves on with Tab.
bool SuperTreeItem::beginEdit(bool*)
{
    select(true, false, false);
    return true;
}

void SuperTreeItem::destroyEditor() {}

bool SuperTreeItem::handleEditKey(QEvent*)
{
    // False lets the list offer the key to the tree's owner.
    return false;
}

void SuperTreeItem::handleClick(const QPoint&) {}

bool SuperTreeItem::hasValueColumn() const
{
    return false;
}

bool SuperTreeItem::isEditing() const
{
    return false;
}

void SuperTreeItem::drawValue(QPainter&, int, int, int, int) {}

// Without a custom colour the shade is worked out afresh on each call, so a change of scheme or
// state shows at the next paint.
ColorRef SuperTreeItem::currentBackground()
{
    if (!m_customColor)
        m_background = SuperColors::getColor(ItemColor, m_dimmed ? ShadeDim : m_lit ? ShadeLight : ShadePlain);
    return m_background;
}

namespace {

// Every other pixel from one point toward another (end excluded), in the
// outline colour.
void dottedLine(QPainter& painter, int x0, int y0, int x1, int y1)
{
    const int dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0;
    const int dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    // The end point is left out: from y 10 to y 15 there are 5 steps, and the pixels at 10, 12 and
    // 14 are painted.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const QColor color = toQColor(SuperColors::getColor(DarkOutlineColor));
    for (int k = 0; k < steps; k += 2)
        painter.fillRect(QRect(x0 + dx * k, y0 + dy * k, 1, 1), color);
}

} // namespace

void SuperTreeItem::drawConnectors(QPainter& painter, const QRect& row, int indent, int mid) const
{
    const int level = getLevel();
    const int left = row.left();
    const int bottom = row.top() + row.height();
    if (level >= 1) {
        // The vertical line runs through the whole row when a sibling follows and otherwise stops
        // at the middle, forming a corner.
        dottedLine(painter, left + indent, row.top(), left + indent, m_nextSibling ? bottom : mid);
        dottedLine(painter, left + indent + 1, mid, left + indent + (m_anchor ? 3 : 7), mid);
    }
    if (level >= 2) {
        const SuperTreeItem* ancestor = m_parent;
        // Visits the ancestors from the parent up to level 1. For an item at level 3 they stand at
        // x offsets 28 and 14, and those with a later sibling get a line through this row, joining
        // the parts above and below.
        for (int k = 0; k < level - 1 && ancestor; ++k, ancestor = ancestor->m_parent)
            if (ancestor->m_nextSibling) {
                const int x = left + IndentStep * ancestor->getLevel();
                dottedLine(painter, x, row.top(), x, bottom);
            }
    }
    // Starts the line down to the children one step further in, 7 pixels below the middle.
    if (m_expanded && !m_anchor && m_firstChild)
        dottedLine(painter, left + indent + IndentStep, mid + 7, left + indent + IndentStep, bottom);
}

void SuperTreeItem::draw(QPainter& painter, const QRect& row)
{
    SuperColors::instance(true);
    const ColorRef background = currentBackground();
    ColorRef fill = background;
    // The tree's selected item takes the darkest fill, even if it is also in the chain, so it
    // stands out among the other chain members.
    const bool selected = m_tree && m_tree->getSelectedItem() == this;
    if (selected)
        fill = shadeColor(background, ShadeDarker);
    else if (m_nextSelected || m_prevSelected)
        fill = shadeColor(background, ShadeDark);
    painter.fillRect(row, toQColor(fill));

    const int indent = IndentStep * getLevel();
    const int mid = row.top() + row.height() / 2;
    const CSuperBitmap* picture = bitmap();
    if (picture)
        picture->drawTransparent(painter, row.left() + indent + (m_anchor ? 4 : 8), mid - 7);

    QRect text = row;
    // With a picture the text starts 26 pixels after the indent, or 22 for an anchor; without one
    // it moves 18 pixels left, to 8 or 4.
    text.setLeft(row.left() + indent + 22 + (m_anchor ? 0 : 4) - (picture ? 0 : 18));
    if (selected)
        text.setRight(row.right() - 16);
    SuperFonts& fonts = SuperFonts::instance(false);
    // An index without a font, such as the initial -1 may be, falls back to font 1.
    const QFont* font = fonts.font(m_font);
    if (!font)
        font = fonts.font(1);
    fonts.pushStyle(painter, font, BlackTextColor);
    // In a very narrow column or at a deep level no room may be left, and the text is then
    // skipped.
    if (text.width() > 0) {
        const QString shown = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    // Must match the pushStyle above, also when no text was drawn, so that the connectors and
    // later rows get the painter's earlier style back.
    fonts.popStyle(painter);

    drawConnectors(painter, row, indent, mid);
}

} // namespace VivarUzuzedid
