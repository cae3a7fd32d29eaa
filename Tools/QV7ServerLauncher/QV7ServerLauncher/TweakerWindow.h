#pragma once
// The server settings page: a plain child window that holds the settings
// tree and keeps it filling its client area less a 5-pixel margin.

#include <QWidget>

namespace launcher {

class CTweakerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 5;

    explicit CTweakerWindow(QWidget* parent = nullptr);

    // A visible child window with an empty title.
    bool create(const QRect& rect, QWidget* parent, int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void placeFirstChild();
};

} // namespace launcher
