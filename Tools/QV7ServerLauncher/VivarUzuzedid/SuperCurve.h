#pragma once
// The curve editor: polylines of points over a value range on a dark grid,
// with curves that follow a main curve at an offset (the random deviation
// of an envelope). Points are kept in client pixels, ordered by x.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <vector>

namespace VivarUzuzedid {

struct SuperCurveRecord {
    std::vector<QPoint> points;
    ColorRef color = makeColor(255, 255, 255);
    // The curve this one follows, or -1 for a main curve.
    int link = -1;
    bool visible = true;
    bool enabled = true;
};

class CSuperCurve : public QWidget {
    Q_OBJECT
public:
    // The notification to the parent while a point is dragged.
    static constexpr int PointDragged = 4324;
    static constexpr int CommandRandom = 1012;
    static constexpr int CommandSetMaxTwo = 1013;

    explicit CSuperCurve(QWidget* parent = nullptr);

    void reset();
    int addCurve(ColorRef color, int link);
    void addPoint(double x, double y, int curve);
    void setRandom(bool on);
    bool isRandom() const { return m_random; }

    // Pixel mapping over the client area, both ways.
    int toPixelX(double x) const;
    int toPixelY(double y) const;
    double fromPixelX(int px) const;
    double fromPixelY(int py) const;

    // The point under (x, y) or -1; with capture a hit starts dragging.
    int hitTest(int x, int y, bool capture);
    // Adds a point to the selected curve and its followers; its index or -1.
    int addPointAt(int x, int y);
    void dragSelected(int x, int y);
    void deleteSelected();
    // The context menu's entries as they would be offered now (empty when
    // the menu is disabled).
    QStringList menuEntries() const;
    void runCommand(int command);

    std::vector<std::unique_ptr<SuperCurveRecord>>& curves() { return m_curves; }
    const std::vector<std::unique_ptr<SuperCurveRecord>>& curves() const { return m_curves; }
    SuperCurveRecord* curve(int index) const;
    int selectedPoint() const { return m_selectedPoint; }
    int selectedCurve() const { return m_selectedCurve; }
    void setSelected(int curve, int point) { m_selectedCurve = curve; m_selectedPoint = point; }
    bool isDragging() const { return m_dragging; }
    int linkOffset() const { return m_linkOffset; }
    void setLinkOffset(int pixels) { m_linkOffset = pixels; }
    void setRange(double xMin, double xMax, double yMin, double yMax);
    double xMin() const { return m_xMin; }
    double xMax() const { return m_xMax; }
    double yMin() const { return m_yMin; }
    double yMax() const { return m_yMax; }
    void setMenuEnabled(bool on) { m_menuEnabled = on; }
    bool isMenuEnabled() const { return m_menuEnabled; }
    // The client size used by the mapping (the widget's own when not set).
    QSize clientSize() const { return size(); }

signals:
    void notify(int code, int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void startDrag();

    ColorRef m_background = 0;
    ColorRef m_grid = makeColor(128, 128, 128);
    ColorRef m_marker = makeColor(255, 255, 255);
    std::vector<std::unique_ptr<SuperCurveRecord>> m_curves;
    int m_selectedPoint = -1;
    int m_selectedCurve = -1;
    int m_divisions = 4;
    bool m_dragging = false;
    int m_linkOffset = 0;
    double m_xMin = 0.0, m_xMax = 1.0, m_yMin = 0.0, m_yMax = 1.0;
    bool m_menuEnabled = false;
    bool m_random = false;
    bool m_autoSelectCurve = true;
};

// Loads an envelope text into the curve (main curve 0 white, deviation
// curve 1 grey); stops at the first missing field and keeps what it read.
// Nothing happens while the client area is empty.
void loadEnvelope(CSuperCurve& curve, const QString& text);
// Writes the curve's envelope text; false (text untouched) while the
// client area is empty or there is no curve 0.
bool saveEnvelope(const CSuperCurve& curve, QString& text);

} // namespace VivarUzuzedid
