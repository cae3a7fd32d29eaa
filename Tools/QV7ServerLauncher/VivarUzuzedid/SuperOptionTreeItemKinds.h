#pragma once
// The option item kinds whose value is edited in place: a line edit, a
// drop-down list, a tick box, a bundle of components, a slider, a number
// spinner and an address editor. Each writes and reads its value as text.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItem.h"

#include <QPointer>

#include <utility>
#include <vector>

class QLineEdit;

namespace VivarUzuzedid {

class CSuperAddressEdit;
class CSuperComboBox;
class CSuperEdit;
class CSuperSlider;
class CSuperSpinner;

// Item flags the kinds read.
enum OptionKindFlag : unsigned {
    OptionFlagLiveUpdate = 0x400,
    OptionFlagSorted = 0x800,
    BundleFlagTwo = 0x40,
    BundleFlagThree = 0x80,
    BundleFlagFour = 0x100,
    BundleFlagRandom = 0x8000,
    SpinnerFlagFloat = 0x200,
    SpinnerFlagWideRange = 0x10000,
};

// Control ids of the editors.
constexpr int OptionEditorId = 1001;
constexpr int OptionAddressId = 2023;

// Registers kinds 3 to 11 with the tree's item factory.
void registerOptionItemKinds();

// The item with a control editor: the control lives in the tree's row area,
// hidden until editing; while editing its keys go to handleEditKey first
// and a focus loss outside it commits.
//
// A kind that makes its control in makeEditor gets it when the control is
// first asked for (an edit begins, its value is read, the window is asked
// for), not when the item is linked in: a tree of many rows is built without
// a widget per row. Until then the values, ranges and steps given to the item
// are kept and handed to the control, in their order, when it is made, so
// the control ends as it would have had it been made at once.
class SuperOptionEditorItem : public SuperOptionTreeItem {
public:
    ~SuperOptionEditorItem() override;
    QWidget* getEditorWindow() const override;
    QWidget* madeEditorWindow() const override { return m_editor; }
    bool beginEdit(bool* handled) override;
    void createEditor(unsigned flags) override;
    void destroyEditor() override;

protected:
    enum class KeptCall { Value, Range, Step };
    // Makes the control (kinds that defer it).
    virtual void makeEditor(unsigned) {}
    // Makes a deferred control now, with the calls kept for it.
    void makePendingEditor() const;
    // While the control is not made yet: keeps the call and answers true.
    bool keep(KeptCall call, const QString& text);
    // Takes the control: id, hidden, filtered.
    void adoptEditor(QWidget* editor, int id);
    // The focus went to the widget (null: none) while editing.
    virtual void focusLost(QWidget* to);
    QWidget* rowArea() const;
    bool owns(QWidget* widget) const;

private:
    friend class OptionEditorFilter;
    QPointer<QWidget> m_editor;
    bool m_pending = false;
    unsigned m_pendingFlags = 0;
    std::vector<std::pair<KeptCall, QString>> m_kept;
};

class SuperOptionTreeItemEdit : public SuperOptionEditorItem {
public:
    bool beginEdit(bool* handled) override;
    bool endEdit() override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    CSuperEdit* edit() const;

protected:
    void makeEditor(unsigned flags) override;
};

class SuperOptionTreeItemCombo : public SuperOptionEditorItem {
public:
    // Room below the cell for the list while editing.
    static constexpr int ListRoom = 100;
    void createEditor(unsigned flags) override;
    bool beginEdit(bool* handled) override;
    bool endEdit() override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    void addChoice(const QString& text) override;
    void selectChoice(const QString& text) override;
    CSuperComboBox* combo() const;

protected:
    void focusLost(QWidget* to) override;
};

class SuperOptionTreeItemCheck : public SuperOptionTreeItem {
public:
    void setValue(const QString& text) override;
    QString getValue() const override;
    bool handleEditKey(QEvent* message) override;
    void handleClick(const QPoint& point) override;
    void drawValue(QPainter& painter, int left, int top, int right, int bottom) override;
    bool isTicked() const { return m_ticked; }

private:
    bool m_ticked = false;
};

class SuperOptionTreeItemBundle : public SuperOptionTreeItem {
public:
    void createEditor(unsigned flags) override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    unsigned layoutFlags() const { return m_layout; }

private:
    unsigned m_layout = 0;
    int m_components = 0;
};

class SuperOptionTreeItemSlider : public SuperOptionEditorItem {
public:
    void createEditor(unsigned flags) override;
    bool endEdit() override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    void setRange(const QString& text) override;
    void setStep(const QString& text) override;
    CSuperSlider* slider() const;

protected:
    void focusLost(QWidget* to) override;
};

class SuperOptionTreeItemSpinner : public SuperOptionEditorItem {
public:
    bool beginEdit(bool* handled) override;
    bool endEdit() override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    void setRange(const QString& text) override;
    void setStep(const QString& text) override;
    CSuperSpinner* spinner() const;

protected:
    void makeEditor(unsigned flags) override;
    void focusLost(QWidget* to) override;

private:
    QPointer<QWidget> m_previousFocus;
};

class SuperOptionTreeItemIP : public SuperOptionEditorItem {
public:
    static constexpr int GrowX = 100;
    static constexpr int GrowY = 50;
    bool beginEdit(bool* handled) override;
    bool endEdit() override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    CSuperAddressEdit* address() const;

protected:
    void makeEditor(unsigned flags) override;
    void focusLost(QWidget* to) override;
};

} // namespace VivarUzuzedid
