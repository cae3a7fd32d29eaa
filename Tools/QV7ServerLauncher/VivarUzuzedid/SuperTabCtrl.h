#pragma once
// Page tabs on top of a set of page widgets (children of the tab control):
// selecting a tab shows its page and hides the others, painting once.

#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

namespace VivarUzuzedid {

class CSuperTabCtrl : public QWidget {
    Q_OBJECT
public:
    // Notification codes: the selection is about to change; it changed.
    static constexpr int SelectionChanging = -552;
    static constexpr int SelectionChanged = -551;

    explicit CSuperTabCtrl(QWidget* parent = nullptr);

    void setControlId(int id) { m_controlId = id; }
    int controlId() const { return m_controlId; }

    // Puts the page into the page area, appends it and a tab, and selects
    // the current tab (the new one when none was current).
    void addPage(QWidget* page, const QString& text, int image = 0);
    // Selects a tab as a click on it would (the owner hears only that the
    // selection changed).
    void selectTab(int index);
    int currentTab() const { return m_current; }
    int count() const { return static_cast<int>(m_tabs.size()); }
    QWidget* page(int index) const;

    QRect tabRect(int index) const;
    // The area the pages fill: below the tab row.
    QRect pageArea() const;
    // The tab that is widened only to the right when current.
    int edgeTab() const;

signals:
    void notify(int code, int item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Tab {
        QString text;
        int image = 0;
    };

    void changeSelection(int index, bool clicked);
    void onSelectionChanging();
    void onSelectionChanged();

    int m_controlId = 0;
    int m_current = -1;
    int m_selected = -1;
    QFont m_tabFont;
    std::vector<Tab> m_tabs;
    std::vector<QWidget*> m_pages;
};

} // namespace VivarUzuzedid
