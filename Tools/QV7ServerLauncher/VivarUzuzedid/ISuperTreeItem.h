#pragma once
// The interface through which option trees, their items and their owners
// talk about one item: its look, its place in the tree's hierarchy, its
// selection, its value as text and its in-place editing. The tree holds
// every item by this interface; deleting through it deletes the whole item.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QEvent;
class QPainter;
class QWidget;

namespace VivarUzuzedid {

// Item flag bits the library itself reads.
enum SuperTreeItemFlag : unsigned {
    // The value-changed notification at the end of editing names the parent.
    ItemFlagNotifyParent = 0x0001,
    // Action item: beginning to edit only selects it and reports a value change.
    ItemFlagAction = 0x0002,
    // The item can take part in a multi-selection.
    ItemFlagMultiSelect = 0x1000,
    // The item sorts as a folder even without children.
    ItemFlagFolder = 0x2000,
};

// Kind codes of the items a tree creates.
enum SuperTreeItemKind : int {
    KindPlain = 1,
    KindOption = 2,
    KindEdit = 3,
    KindCombo = 4,
    KindCheck = 5,
    KindBundle = 6,
    KindColor = 7,
    KindCurve = 8,
    KindSlider = 9,
    KindSpinner = 10,
    KindIP = 11,
};

class ISuperTreeItem {
public:
    virtual bool endEdit() = 0;
    virtual void setBitmap(int bitmapKey) = 0;
    virtual void setFont(int fontIndex) = 0;
    virtual void setText(const QString& text) = 0;
    virtual QString getText() const = 0;
    virtual void setHelpText(const QString& text) = 0;
    virtual QString getHelpText() const = 0;
    virtual void setBackgroundColor(ColorRef color) = 0;
    virtual void setDimmed(bool on) = 0;
    virtual void setLit(bool on) = 0;
    virtual void setExtraData(int value) = 0;
    virtual void setRowHeight(int pixels) = 0;
    virtual void setTag(int tag) = 0;
    virtual int getTag() const = 0;
    virtual void setUserData(void* data) = 0;
    virtual void* getUserData() const = 0;
    virtual bool isExpanded() const = 0;
    virtual void setExpanded(bool expand, bool applyToFollowing) = 0;
    virtual void setAnchor(bool on) = 0;
    virtual bool isAnchor() const = 0;
    virtual int select(bool notify, bool toggle, bool range) = 0;
    virtual void clearSelection(bool all) = 0;
    virtual bool isSelected(bool includeChain) const = 0;
    virtual void setReadOnly(bool on) = 0;
    virtual int getLevel() const = 0;
    virtual int getIndex() const = 0;
    virtual ISuperTreeItem* insertChild(ISuperTreeItem* item, unsigned flags) = 0;
    virtual ISuperTreeItem* addChild(int kind, const QString& text, int tag, int bitmapKey, bool unique,
                                     unsigned flags) = 0;
    virtual ISuperTreeItem* createChild(int kind, unsigned flags) = 0;
    virtual void deleteChildren() = 0;
    virtual void deleteItem() = 0;
    virtual unsigned addFlags(unsigned bits) = 0;
    virtual void setFlags(unsigned bits) = 0;
    virtual unsigned getFlags() const = 0;
    virtual ISuperTreeItem* getNext(bool visibleOnly) const = 0;
    virtual ISuperTreeItem* getPrev(bool visibleOnly) const = 0;
    virtual ISuperTreeItem* getFirstChild() const = 0;
    virtual ISuperTreeItem* getLastChild() const = 0;
    virtual ISuperTreeItem* getNextSibling() const = 0;
    virtual ISuperTreeItem* getPrevSibling() const = 0;
    virtual ISuperTreeItem* getParent() const = 0;
    virtual ISuperTreeItem* getNextSelected() const = 0;
    virtual ISuperTreeItem* getPrevSelected() const = 0;
    virtual bool moveUp() = 0;
    virtual bool moveDown() = 0;
    virtual void setValue(const QString& text) = 0;
    virtual QString getValue() const = 0;
    virtual void setName(const QString& text) = 0;
    virtual QString getName() const = 0;
    virtual void addChoice(const QString& text) = 0;
    virtual void selectChoice(const QString& text) = 0;
    virtual void setRange(const QString& text) = 0;
    virtual void setStep(const QString& text) = 0;
    virtual ~ISuperTreeItem() = default;
    // Called after the item was linked into its tree and before the first
    // edit: kinds with a control create it here.
    virtual void createEditor(unsigned flags) = 0;
    // The control that edits the value, or null.
    virtual QWidget* getEditorWindow() const = 0;
    // handled: set when the click that began the edit needs nothing more.
    virtual bool beginEdit(bool* handled) = 0;
    // Called just before the tree deletes the item.
    virtual void destroyEditor() = 0;
    // A key message while editing; true when handled.
    virtual bool handleEditKey(QEvent* message) = 0;
    virtual void handleClick(const QPoint& point) = 0;
    virtual bool hasValueColumn() const = 0;
    virtual bool isEditing() const = 0;
    virtual void draw(QPainter& painter, const QRect& row) = 0;
    virtual void drawValue(QPainter& painter, int left, int top, int right, int bottom) = 0;
};

} // namespace VivarUzuzedid
