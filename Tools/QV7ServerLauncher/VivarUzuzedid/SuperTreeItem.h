#pragma once
// The plain labelled row of an option tree with its children: colours,
// text, bitmap, the links of the item hierarchy and of the multi-selection
// chain, expansion, and the painting of the name column with its indent
// and dotted connector lines.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ISuperTreeItem.h"

namespace VivarUzuzedid {

class CSuperBitmap;
class CSuperTree;

class SuperTreeItem : public ISuperTreeItem {
public:
    // Pixels of indentation per level.
    static constexpr int IndentStep = 14;

    SuperTreeItem();
    SuperTreeItem(const SuperTreeItem&) = delete;
    SuperTreeItem& operator=(const SuperTreeItem&) = delete;

    bool endEdit() override;
    void setBitmap(int bitmapKey) override;
    void setFont(int fontIndex) override;
    void setText(const QString& text) override;
    QString getText() const override;
    void setHelpText(const QString& text) override;
    QString getHelpText() const override;
    void setBackgroundColor(ColorRef color) override;
    void setDimmed(bool on) override;
    void setLit(bool on) override;
    void setExtraData(int value) override;
    void setRowHeight(int pixels) override;
    void setTag(int tag) override;
    int getTag() const override;
    void setUserData(void* data) override;
    void* getUserData() const override;
    bool isExpanded() const override;
    void setExpanded(bool expand, bool applyToFollowing) override;
    void setAnchor(bool on) override;
    bool isAnchor() const override;
    int select(bool notify, bool toggle, bool range) override;
    void clearSelection(bool all) override;
    bool isSelected(bool includeChain) const override;
    void setReadOnly(bool on) override;
    int getLevel() const override;
    int getIndex() const override;
    ISuperTreeItem* insertChild(ISuperTreeItem* item, unsigned flags) override;
    ISuperTreeItem* addChild(int kind, const QString& text, int tag, int bitmapKey, bool unique,
                             unsigned flags) override;
    ISuperTreeItem* createChild(int kind, unsigned flags) override;
    void deleteChildren() override;
    void deleteItem() override;
    unsigned addFlags(unsigned bits) override;
    void setFlags(unsigned bits) override;
    unsigned getFlags() const override;
    ISuperTreeItem* getNext(bool visibleOnly) const override;
    ISuperTreeItem* getPrev(bool visibleOnly) const override;
    ISuperTreeItem* getFirstChild() const override;
    ISuperTreeItem* getLastChild() const override;
    ISuperTreeItem* getNextSibling() const override;
    ISuperTreeItem* getPrevSibling() const override;
    ISuperTreeItem* getParent() const override;
    ISuperTreeItem* getNextSelected() const override;
    ISuperTreeItem* getPrevSelected() const override;
    bool moveUp() override;
    bool moveDown() override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    void setName(const QString& text) override;
    QString getName() const override;
    void addChoice(const QString& text) override;
    void selectChoice(const QString& text) override;
    void setRange(const QString& text) override;
    void setStep(const QString& text) override;
    ~SuperTreeItem() override;
    void createEditor(unsigned flags) override;
    QWidget* getEditorWindow() const override;
    // The control when it has been made (a kind may make it on first use).
    virtual QWidget* madeEditorWindow() const { return getEditorWindow(); }
    bool beginEdit(bool* handled) override;
    void destroyEditor() override;
    bool handleEditKey(QEvent* message) override;
    void handleClick(const QPoint& point) override;
    bool hasValueColumn() const override;
    bool isEditing() const override;
    void draw(QPainter& painter, const QRect& row) override;
    void drawValue(QPainter& painter, int left, int top, int right, int bottom) override;

    // What the tree and its list read and change.
    CSuperTree* tree() const { return m_tree; }
    int rowHeight() const { return m_rowHeight; }
    int extraData() const { return m_extraData; }
    bool isReadOnly() const { return m_readOnly; }
    int bitmapKey() const { return m_bitmapKey; }
    bool isDimmed() const { return m_dimmed; }
    bool isLit() const { return m_lit; }
    // The background as painted: custom, or the scheme's item colour shaded
    // for dimmed and lit.
    ColorRef currentBackground();
    SuperTreeItem* parentItem() const { return m_parent; }
    SuperTreeItem* firstChildItem() const { return m_firstChild; }
    SuperTreeItem* nextSiblingItem() const { return m_nextSibling; }
    SuperTreeItem* prevSiblingItem() const;
    SuperTreeItem* lastChildItem() const;
    SuperTreeItem* nextItem(bool visibleOnly) const;
    SuperTreeItem* prevItem(bool visibleOnly) const;

private:
    friend class CSuperTree;

    // Sets the state and sends the expanded notification when it opens.
    void applyExpanded(bool expand);
    // Links the item as the last child.
    void appendChild(SuperTreeItem* child);
    // Takes the item out of its parent's list of children.
    void unlinkFromParent();
    // Exchanges the places of two adjacent siblings, first before second.
    static void swapAdjacent(SuperTreeItem* first, SuperTreeItem* second);
    const CSuperBitmap* bitmap() const;
    void drawConnectors(QPainter& painter, const QRect& row, int indent, int mid) const;

    ColorRef m_background;
    bool m_customColor = false;
    bool m_dimmed = false;
    bool m_lit = false;
    int m_extraData = 0;
    bool m_expanded = false;
    bool m_anchor = false;
    int m_rowHeight = 20;
    QString m_text;
    int m_font = -1;
    SuperTreeItem* m_firstChild = nullptr;
    SuperTreeItem* m_nextSibling = nullptr;
    SuperTreeItem* m_parent = nullptr;
    SuperTreeItem* m_nextSelected = nullptr;
    SuperTreeItem* m_prevSelected = nullptr;
    // Looked up at each paint: the table may replace a key's bitmap.
    int m_bitmapKey = -1;
    CSuperTree* m_tree = nullptr;
    int m_tag = 0;
    void* m_userData = nullptr;
    bool m_readOnly = false;
    unsigned m_flags = 0;
    QString m_helpText;
    QString m_name;
};

// The item behind an interface pointer when it is one of this library's.
SuperTreeItem* asTreeItem(ISuperTreeItem* item);

} // namespace VivarUzuzedid
