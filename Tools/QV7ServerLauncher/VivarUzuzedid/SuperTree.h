#pragma once
// The option tree: a frame window that owns the item hierarchy, the
// selection with its multi-selection chain, the name-column width, sorting,
// expansion, saved states and an optional information panel below the
// rows. A child list window paints, scrolls and hits the rows. The owner
// hears about clicks, selection, expansion, deletion and value changes
// through one notify signal carrying the code and the item; a slot may
// answer with setNotifyAnswer while the signal is being delivered.
// Destroying the tree deletes every item and reports each deletion, so an
// owner that listens destroys its tree (or disconnects) before its own
// members go: a tree left to its parent's child cleanup notifies an owner
// whose own destructor has already run.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ISuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeItem.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace VivarUzuzedid {

class CSuperButton;
class CSuperStatic;
class CSuperTreeList;

class CSuperTree : public QWidget, public ISuperTree {
    Q_OBJECT
public:
    // Creation flag: with information panel.
    static constexpr unsigned FlagInfoPanel = 0x2;
    static constexpr int ListId = 100;
    static constexpr int ToggleId = 1101;
    static constexpr int DefaultPanelHeight = 75;
    static constexpr int CollapsedPanelHeight = 10;

    // Makes the item of a kind code; the kinds with their own editors
    // register here.
    using KindFactory = std::function<ISuperTreeItem*()>;
    static void registerKind(int kind, KindFactory factory);

    explicit CSuperTree(QWidget* parent = nullptr);
    ~CSuperTree() override;

    // Creates the window: its rectangle, parent, flags and control id, the
    // list window and, with the panel flag, the information panel. False
    // when the list could not be made.
    bool create(unsigned style, const QRect& rect, QWidget* parent, unsigned flags, int id);

    long selectItem(ISuperTreeItem* item, bool notify, bool toggle, bool range) override;
    void selectChild(ISuperTreeItem* parent, int index) override;
    ISuperTreeItem* getSelectedItem() const override;
    ISuperTreeItem* insertItem(ISuperTreeItem* item, ISuperTreeItem* parent, unsigned flags) override;
    ISuperTreeItem* createItem(int kind, ISuperTreeItem* parent, unsigned flags) override;
    ISuperTreeItem* reservedQuery(int argument) override;
    void ensureVisible(ISuperTreeItem* item) override;
    ISuperTree* addStyle(unsigned bits) override;
    ISuperTree* setStyle(unsigned bits) override;
    unsigned getStyle() const override;
    void sortChildren(int argument, ISuperTreeItem* parent, bool recursive) override;
    void setColumnWidth(int pixels) override;
    int getColumnWidth() const override;
    void saveState(int stateId, ISuperTreeItem* item) override;
    void restoreState(int stateId, ISuperTreeItem* item, bool notify) override;
    void deleteAllItems() override;
    bool deleteItem(ISuperTreeItem* item, bool childrenOnly) override;
    void setInfoText(const QString& text) override;
    ISuperTree* setInfoPanelHeight(int pixels) override;
    bool isAnyItemEditing() const override;

    virtual void clearSelectionChain(ISuperTreeItem* item, bool all);
    virtual void setInfoPanelExpanded(bool expanded);
    // The drop hooks: a drag is answered with copy, a drop refused.
    virtual bool onDrop(Qt::DropAction action, const QPoint& point);
    virtual Qt::DropAction onDragEnter(unsigned keyState, const QPoint& point);
    virtual Qt::DropAction onDragOver(unsigned keyState, const QPoint& point);

    void setHotItem(ISuperTreeItem* item);
    ISuperTreeItem* hotItem() const { return m_hot; }
    SuperTreeItem* rootItem() { return &m_root; }
    SuperTreeItem* firstItem() const { return m_root.firstChildItem(); }
    CSuperTreeList* list() const { return m_list; }
    CSuperButton* infoToggle() const { return m_toggle; }
    CSuperStatic* infoText() const { return m_info; }
    bool isInfoPanelExpanded() const { return m_panelExpanded; }
    int controlId() const { return m_controlId; }
    bool isNotifying() const { return m_notifying; }

    // Pixels of the item area scrolled out at the top.
    int scrollOffset() const { return m_scroll; }
    void setScrollOffset(int pixels) { m_scroll = pixels; }
    int expanderWidth() const { return m_expanderWidth; }
    void setExpanderWidth(int pixels) { m_expanderWidth = pixels; }
    // Moves the name column's width without the limits (the list's scroll
    // bar adjustment).
    void shiftColumnWidth(int delta) { m_columnWidth += delta; }
    // The item's top in the whole item area: rows before it in visible order.
    int itemTop(const ISuperTreeItem* item) const;

    // Sends a notification for the item; the owner's answer (0 unanswered).
    long sendNotify(int code, ISuperTreeItem* item);
    // Called by a slot of notify while it runs.
    void setNotifyAnswer(long answer) { m_answer = answer; }

    // The window that hears key-downs from the list (null: the parent).
    void setOwner(QWidget* owner) { m_owner = owner; }
    QWidget* owner() const { return m_owner ? m_owner : parentWidget(); }

    // What items ask of the list window.
    void repaintList();
    void updateListScroll();
    void forgetItem(const ISuperTreeItem* item);

signals:
    void notify(int code, VivarUzuzedid::ISuperTreeItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct State {
        QString name;
        bool expanded = false;
        bool selected = false;
        std::vector<State> children;
        int scroll = -1;
    };
    void layout();
    State recordState(SuperTreeItem* item) const;
    void applyState(SuperTreeItem* item, const State& state, bool notify);
    void sortLevel(SuperTreeItem* parent, bool recursive, int argument);
    // Cuts the chain from the selected item; no selected item afterwards.
    void clearWholeChain();

    SuperTreeItem m_root;
    unsigned m_style = 0;
    int m_controlId = 0;
    SuperTreeItem* m_selected = nullptr;
    ISuperTreeItem* m_hot = nullptr;
    int m_scroll = 0;
    int m_columnWidth = 150;
    CSuperTreeList* m_list = nullptr;
    CSuperButton* m_toggle = nullptr;
    CSuperStatic* m_info = nullptr;
    std::map<int, State> m_states;
    bool m_notifying = false;
    long m_answer = 0;
    bool m_panel = false;
    bool m_panelExpanded = false;
    int m_panelHeight = -1;
    int m_expanderWidth = -1;
    QWidget* m_owner = nullptr;
};

} // namespace VivarUzuzedid
