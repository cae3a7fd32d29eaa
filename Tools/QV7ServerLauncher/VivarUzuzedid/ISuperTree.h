#pragma once
// The interface of an option tree as its owner and its items see it: the
// selection, creating and inserting items, expansion into view, sorting,
// the name column, saved states, deleting and the information panel.

#include <QString>

namespace VivarUzuzedid {

class ISuperTreeItem;

// Notifications a tree sends to its owner, each naming an item.
enum SuperTreeNotification : int {
    STN_CLICK = 1025,
    STN_RCLICK = 1026,
    STN_DBLCLK = 1027,
    STN_SELCHANGED = 1028,
    STN_DELETEITEM = 1029,
    STN_BEGINDRAG = 1030,
    STN_EXPANDED = 1031,
    STN_VALUECHANGED = 1125,
};

class ISuperTree {
public:
    virtual ~ISuperTree() = default;

    // The owner's answer to the selection notification when one is sent, else 0.
    virtual long selectItem(ISuperTreeItem* item, bool notify, bool toggle, bool range) = 0;
    virtual void selectChild(ISuperTreeItem* parent, int index) = 0;
    virtual ISuperTreeItem* getSelectedItem() const = 0;
    // Parent null: the root. Returns the item (null for null).
    virtual ISuperTreeItem* insertItem(ISuperTreeItem* item, ISuperTreeItem* parent, unsigned flags) = 0;
    // Null for a kind code that makes nothing.
    virtual ISuperTreeItem* createItem(int kind, ISuperTreeItem* parent, unsigned flags) = 0;
    virtual ISuperTreeItem* reservedQuery(int argument) = 0;
    virtual void ensureVisible(ISuperTreeItem* item) = 0;
    virtual ISuperTree* addStyle(unsigned bits) = 0;
    virtual ISuperTree* setStyle(unsigned bits) = 0;
    virtual unsigned getStyle() const = 0;
    virtual void sortChildren(int argument, ISuperTreeItem* parent, bool recursive) = 0;
    virtual void setColumnWidth(int pixels) = 0;
    virtual int getColumnWidth() const = 0;
    virtual void saveState(int stateId, ISuperTreeItem* item) = 0;
    virtual void restoreState(int stateId, ISuperTreeItem* item, bool notify) = 0;
    virtual void deleteAllItems() = 0;
    virtual bool deleteItem(ISuperTreeItem* item, bool childrenOnly) = 0;
    virtual void setInfoText(const QString& text) = 0;
    virtual ISuperTree* setInfoPanelHeight(int pixels) = 0;
    virtual bool isAnyItemEditing() const = 0;
};

} // namespace VivarUzuzedid
