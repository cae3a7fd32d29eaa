#pragma once
// The colour option item: a swatch in the value cell, edited through the
// colour dialog, written in one of four text forms chosen by its flags.
// With live update every change typed into the dialog reaches the tree.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColorDialog.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItem.h"

namespace VivarUzuzedid {

class SuperOptionTreeItemColor : public SuperOptionTreeItem {
public:
    SuperOptionTreeItemColor();

    void createEditor(unsigned flags) override;
    QWidget* getEditorWindow() const override;
    // Runs the dialog modally and ends the edit itself.
    bool beginEdit(bool* handled) override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    void drawValue(QPainter& painter, int left, int top, int right, int bottom) override;

    ColorRef color() const { return m_color; }
    CSuperColorDialog& dialog() { return m_dialog; }
    // Called before the modal run, with the dialog open (tests drive it).
    std::function<void(CSuperColorDialog&)> onDialogOpen;

private:
    // The colour typed into the dialog's fields, taken while it runs.
    void takeFromFields();
    void finish(bool accepted);

    CSuperColorDialog m_dialog;
    ColorRef m_color = makeColor(123, 154, 255);
    ColorRef m_saved = 0;
    bool m_hookReady = false;
};

} // namespace VivarUzuzedid
