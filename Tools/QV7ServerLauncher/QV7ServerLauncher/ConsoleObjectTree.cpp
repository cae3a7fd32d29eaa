/*
 * Fills an option tree by asking the console about one object, then keeps rows and console in
 * step. addObjectProperties lists the object's methods, keeps the set/get ones and passes each to
 * addPropertyItem, which chooses an editor and attaches a record holding the command name. Edits,
 * refreshes and selection changes all start from that record. The map m_records owns the records
 * while items hold bare pointers to them, so an entry has to live exactly as long as its item. An
 * installed hook is asked before the tree's own step and can take it over.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"

#include "Core/StringUtils.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleQuery.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include <cstdio>
#include <set>

using VivarUzuzedid::ISuperTreeItem;

namespace launcher {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string s(const QString& text)
{
    return text.toStdString();
}

// The pieces of a text between line feeds; empty pieces skipped.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // The test includes at == size: after a final line feed the last piece is empty and dropped,
    // so "a\nb\n" gives "a" and "b".
    while (at <= text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!piece.empty())
            pieces.push_back(piece);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return pieces;
}

} // namespace

CConsoleObjectTree::CConsoleObjectTree(QWidget* parent) : CSuperTree(parent)
{
    connect(this, &CSuperTree::notify, this, &CConsoleObjectTree::onNotify);
}

CConsoleObjectTree::~CConsoleObjectTree()
{
    // Items report their deletion while the base goes: the records are not
    // looked at any more.
    disconnect(this, &CSuperTree::notify, this, &CConsoleObjectTree::onNotify);
    // The items go first, while m_records still exists; the records are then freed with the map,
    // after the items that pointed to them.
    CSuperTree::deleteAllItems();
}

void CConsoleObjectTree::onNotify(int code, ISuperTreeItem* item)
{
    // A selection report may come without an item; the current selection is then used. A deletion
    // report frees the item's record, so its user data must not be read afterwards.
    if (code == VivarUzuzedid::STN_SELCHANGED)
        onItemSelected(item ? item : getSelectedItem());
    else if (code == VivarUzuzedid::STN_DELETEITEM && item)
        m_records.erase(item);
}

ConsoleTreeItemRecord* CConsoleObjectTree::recordOf(const ISuperTreeItem* item)
{
    // The cast relies on user data being nothing but a ConsoleTreeItemRecord, as addPropertyItem
    // sets it.
    return item ? static_cast<ConsoleTreeItemRecord*>(item->getUserData()) : nullptr;
}

ISuperTreeItem* CConsoleObjectTree::getCategoryItem(const std::string& name, bool create, int bitmapKey)
{
    // An empty name stands for the top level, but only for a caller that is ready to create; a
    // pure lookup gets null.
    if (name.empty())
        return create ? rootItem() : nullptr;
    // Only the top level is searched, and letter case is ignored: "Game" and "game" share one row,
    // which keeps the spelling and bitmap of whichever came first.
    for (VivarUzuzedid::SuperTreeItem* row = rootItem()->firstChildItem(); row; row = row->nextSiblingItem()) {
        if (row->getText().compare(q(name), Qt::CaseInsensitive) == 0)
            return row;
    }
    if (!create)
        return nullptr;
    ISuperTreeItem* row = insertItem(new VivarUzuzedid::SuperTreeItem(), nullptr, 0);
    if (!row)
        return nullptr;
    row->setText(q(name));
    row->setRowHeight(kCategoryRowHeight);
    row->setAnchor(true);
    row->setBitmap(bitmapKey);
    row->setFont(kCategoryFont);
    row->setDimmed(true);
    return row;
}

void CConsoleObjectTree::addObjectProperties(const std::string& objectName, const std::string& overrideCategory,
                                             bool expandAll, bool clearFirst, bool objectNameAsCategory,
                                             bool useOverrideCategory, const std::string& categoryFilter)
{
    // One repaint after the fill, not one per row.
    const bool updates = updatesEnabled();
    // The guard below puts the earlier setting back on the early return as well, and leaves
    // updates off if the caller had already turned them off.
    setUpdatesEnabled(false);
    struct Restore {
        QWidget* w;
        bool on;
        ~Restore() { w->setUpdatesEnabled(on); }
    } restore{this, updates};
    // Has to come before the clearing, while the old rows are still there to be recorded;
    // restoreState at the end uses the same id to bring their state back.
    saveState(kStateId, rootItem());
    if (clearFirst)
        deleteAllItems();
    // With clearFirst set, an empty name therefore just empties the tree.
    if (objectName.empty())
        return;
    // The method list is asked with the full name, while the queries per property use only the
    // part before the first dot.
    const std::string methods = runConsoleQuery("Console.getActiveMethods %s", objectName.c_str());
    const std::string obj = beforeFirstDot(objectName);
    for (const std::string& p : linesOf(methods)) {
        if (core::equalsNoCase(p, "active") || core::equalsNoCase(p, "name"))
            continue;
        // Only the exact answer "1" counts, so an empty or error answer leaves the method out.
        if (runConsoleQuery("Console.isSetGet %s %s", obj.c_str(), p.c_str()) != "1")
            continue;
        const std::string fullName = obj + "." + p;
        std::string category = runConsoleQuery("Console.getCategory %s %s", obj.c_str(), p.c_str());
        // The filter compares the console's own category, before the component and override names
        // below can replace it.
        if (!categoryFilter.empty() && !core::equalsNoCase(category, categoryFilter))
            continue;
        const std::string value = runConsoleQuery("%s.%s", obj.c_str(), p.c_str());
        const std::string types = runConsoleQuery("Console.getArgumentTypes %s %s", obj.c_str(), p.c_str());
        int bitmapKey = kCategoryBitmap;
        // A dotted property is grouped by its first part: "ai.maxSpeed" goes under "Ai
        // [Component]". Only a-z is raised to a capital, independent of the locale.
        if (!afterLastDot(p).empty()) {
            bitmapKey = kComponentCategoryBitmap;
            std::string component = beforeFirstDot(p);
            if (!component.empty() && component[0] >= 'a' && component[0] <= 'z')
                component[0] = static_cast<char>(component[0] - 'a' + 'A');
            category = component + " [Component]";
        }
        // The object name wins over the override category, and both win over the component and
        // console categories. An empty override puts the properties directly under the root.
        if (objectNameAsCategory)
            category = objectName;
        else if (useOverrideCategory)
            category = overrideCategory;
        ISuperTreeItem* parent = getCategoryItem(category, true, bitmapKey);
        addPropertyItem(fullName, types, value, parent);
    }
    // Expanding everything makes the saved state irrelevant, so it is restored only in the other
    // case.
    if (expandAll) {
        for (VivarUzuzedid::SuperTreeItem* row = rootItem()->firstChildItem(); row; row = row->nextSiblingItem())
            row->setExpanded(true, false);
        updateListScroll();
    } else {
        restoreState(kStateId, rootItem(), false);
    }
}

void CConsoleObjectTree::deleteAllItems()
{
    // The interface's deleteAllItems is served by the base tree; the items' deletion reports then
    // empty m_records through onNotify.
    CSuperTree::deleteAllItems();
}

// Builds one property row in a fixed order: names, range, kind, hook, item, record, editor set-up,
// value. Null means that no row was left behind, whether for a missing parent, a hook's veto or an
// unusable enumeration range.
ISuperTreeItem* CConsoleObjectTree::addPropertyItem(const std::string& fullName, const std::string& types,
                                                    const std::string& value, ISuperTreeItem* parent)
{
    if (!parent)
        return nullptr;
    const std::string obj = beforeFirstDot(fullName);
    std::string label = afterLastDot(fullName);
    std::string property = label;
    // For "obj.ai.maxSpeed" the property is "ai.maxSpeed", which the console queries need, while
    // the label is only the last part, "MaxSpeed".
    const std::size_t dot = fullName.find('.');
    if (dot != std::string::npos)
        property = fullName.substr(dot + 1);
    if (label.empty())
        label = fullName;
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z')
        label[0] = static_cast<char>(label[0] - 'a' + 'A');

    const bool hasRange = runConsoleQuery("Console.hasRange %s %s", obj.c_str(), property.c_str()) == "1";
    std::string range;
    std::string delta;
    if (hasRange) {
        range = runConsoleQuery("Console.getRange %s %s", obj.c_str(), property.c_str());
        delta = runConsoleQuery("Console.getDelta %s %s", obj.c_str(), property.c_str());
    }
    unsigned flags = 0;
    int kind = kindForConsoleType(types, flags, hasRange);

    bool claimed = false;
    std::string text;
    if (m_hook) {
        // True in this phase vetoes the property before any item or record exists. Kind and flags
        // go by reference, so changes made in either phase decide the editor created below.
        if (m_hook(PHASE_CREATE, fullName, kind, flags, text, nullptr))
            return nullptr;
        claimed = m_hook(PHASE_CLAIM, fullName, kind, flags, text, nullptr);
    }
    ISuperTreeItem* item = parent->addChild(kind, q(label), kind, kPropertyBitmap, true, flags);
    if (!item)
        return nullptr;

    auto record = std::make_unique<ConsoleTreeItemRecord>();
    unsigned discarded = 0;
    // The record's kind ignores both the range and the hook's changes: a ranged float is shown
    // with kind 10 but recorded as 3. The flags of this second call are thrown away.
    record->kind = kindForConsoleType(types, discarded, false);
    record->commandName = fullName;
    record->claimed = claimed;
    // The item gets the bare pointer before the map takes ownership; moving the unique_ptr does
    // not move the record, so the pointer stays valid.
    item->setUserData(record.get());
    m_records[item] = std::move(record);

    std::string shown = value;
    const bool configured = claimed && m_hook && m_hook(PHASE_CONFIGURE, fullName, kind, flags, shown, item);
    if (!configured && hasRange) {
        // The item's own tag decides here. A combo takes the range as a list of enumeration
        // values, other editors as limits with a step.
        if (item->getTag() == VivarUzuzedid::KindCombo) {
            if (!fillEnumCombo(item, property, value, range)) {
                // Deleting the item also reports it to onNotify, which erases the record just
                // stored.
                CSuperTree::deleteItem(item, false);
                return nullptr;
            }
        } else {
            item->setRange(q(range));
            item->setStep(q(delta));
        }
    }
    // Starts again from the console's answer, so text changed while configuring does not leak into
    // the show phase.
    shown = value;
    if (claimed && m_hook && m_hook(PHASE_SHOW, fullName, kind, flags, shown, item))
        return item;
    item->selectChoice(q(value));
    item->setValue(q(value));
    return item;
}

bool CConsoleObjectTree::fillEnumCombo(ISuperTreeItem* item, const std::string& property, const std::string& value,
                                       const std::string& range)
{
    int minimum = 0;
    int maximum = 0;
    // Both numbers are required: "0 5" is accepted, "0" or an empty answer is not.
    if (!item || std::sscanf(range.c_str(), "%d %d", &minimum, &maximum) != 2)
        return false;
    const bool grip = core::equalsNoCase(property, "grip");
    std::set<std::string> added;
    // The counter is wider than int, so a maximum of INT_MAX cannot overflow it. A reversed range
    // adds no choices but still counts as success.
    for (long long i = minimum; i <= maximum; ++i) {
        std::string number;
        // This property's values are single bits: a range of "0 3" asks for the names of 1, 2, 4
        // and 8. An index outside 0 to 30 asks for 0.
        if (grip)
            number = (i >= 0 && i < 31) ? std::to_string(1LL << i) : std::string("0");
        else
            number = std::to_string(i);
        const std::string name =
            runConsoleQuery("Console.getEnumName ObjectTemplate %s %s", property.c_str(), number.c_str());
        // Numbers without a name are skipped, and a name given by several numbers is listed once,
        // at its first place.
        if (!name.empty() && added.insert(name).second)
            item->addChoice(q(name));
    }
    item->selectChoice(q(value));
    return true;
}

// Sends an edited value to the console. The answer is not looked at, so a value the console
// changed or refused shows up only when refreshItemValue reads it back.
void CConsoleObjectTree::onItemValueChanged(ISuperTreeItem* item)
{
    ConsoleTreeItemRecord* record = recordOf(item);
    if (!record)
        return;
    std::string text = s(item->getValue());
    int kind = item->getTag();
    unsigned flags = item->getFlags();
    // Cut before the hook runs, so the hook sees the shortened text too.
    if ((kind == VivarUzuzedid::KindSpinner || (kind == VivarUzuzedid::KindEdit && (flags & TreeFlagFloat))) &&
        text.size() > static_cast<std::size_t>(kMaxNumberText))
        text.resize(kMaxNumberText);
    // When the hook returns false, any change it made to the text is still what gets sent below.
    if (m_hook && m_hook(PHASE_WRITE, record->commandName, kind, flags, text, item))
        return;
    runConsoleQuery("%s \"%s\"", record->commandName.c_str(), text.c_str());
}

void CConsoleObjectTree::refreshItemValue(ISuperTreeItem* item)
{
    ConsoleTreeItemRecord* record = recordOf(item);
    if (!record)
        return;
    // The command name without an argument reads the property.
    std::string value = runConsoleQuery("%s", record->commandName.c_str());
    int kind = item->getTag();
    unsigned flags = item->getFlags();
    // Unlike during building, the hook is asked here for every item with a record, claimed or not.
    if (m_hook && m_hook(PHASE_SHOW, record->commandName, kind, flags, value, item))
        return;
    // As when the item was built: a combo follows by its choice (its
    // set-value keeps the selection), every other kind by its value.
    item->selectChoice(q(value));
    item->setValue(q(value));
}

void CConsoleObjectTree::refreshItemValues(ISuperTreeItem* item)
{
    if (!item)
        item = rootItem();
    // An item without a record is passed over, but its children are still visited; this is how the
    // walk gets through category rows.
    refreshItemValue(item);
    for (ISuperTreeItem* child = item->getFirstChild(); child; child = child->getNextSibling())
        refreshItemValues(child);
}

void CConsoleObjectTree::refreshAllValues()
{
    refreshItemValues(nullptr);
    repaintList();
}

void CConsoleObjectTree::setReadOnlyFrom(ISuperTreeItem* item, bool readOnly)
{
    item->setReadOnly(readOnly);
    for (ISuperTreeItem* child = item->getFirstChild(); child; child = child->getNextSibling())
        setReadOnlyFrom(child, readOnly);
}

void CConsoleObjectTree::setAllReadOnly(bool readOnly)
{
    setReadOnlyFrom(rootItem(), readOnly);
    repaintList();
}

void CConsoleObjectTree::addPendingObject()
{
    if (m_pendingObject.empty())
        return;
    // Shows the object in a cleared, fully expanded tree under the console's own categories,
    // unfiltered. The name is forgotten afterwards, so a second call does nothing until a new one
    // is set.
    addObjectProperties(m_pendingObject, std::string(), true, true, false, false, std::string());
    m_pendingObject.clear();
}

void CConsoleObjectTree::onItemSelected(ISuperTreeItem* item)
{
    ConsoleTreeItemRecord* record = recordOf(item);
    // A row without a record, or no selection, shows the default text; a property without a
    // description shows its command name.
    if (!record) {
        setInfoText(q(m_defaultInfo));
        return;
    }
    std::string text;
    if (m_descriptions)
        text = m_descriptions->getDescription(record->commandName);
    if (text.empty())
        text = record->commandName;
    setInfoText(q(text));
}

} // namespace launcher
