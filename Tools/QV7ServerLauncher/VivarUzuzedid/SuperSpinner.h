#pragma once
// A number field with a two-way spin button: integer or float values within
// limits, stepped by the arrow keys, by holding the button's upper or lower
// part (ten steps at a time with Shift), or by dragging on its middle part.

#include <QTimer>
#include <QWidget>

namespace VivarUzuzedid {

class CSuperEdit;
class CSuperSpinner;

class CSuperSpinnerCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int RepeatTimerId = 1000;
    static constexpr int RepeatTimerMs = 100;

    explicit CSuperSpinnerCtrl(CSuperSpinner* owner, QWidget* parent);

    bool upPressed() const { return m_up; }
    bool downPressed() const { return m_down; }
    bool middlePressed() const { return m_middle; }
    QTimer& repeatTimer() { return m_timer; }
    // One repeat of the pressed part.
    void timerStep();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CSuperSpinner* m_owner;
    bool m_down = false;
    bool m_up = false;
    bool m_middle = false;
    QTimer m_timer;
};

class CSuperSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int EditId = 100;
    static constexpr int ButtonId = 101;
    // The parent's notification after every write of the value.
    static constexpr int ValueWritten = 1025;
    static constexpr int ButtonWidth = 13;

    explicit CSuperSpinner(QWidget* parent = nullptr);

    void create(const QRect& rect, QWidget* parent, int id);

    // Limits, steps and mode, set by the owner.
    int intStep = 1;
    int intMin = -1000;
    int intMax = 1000;
    double floatStep = 0.1;
    double floatMin = 0.0;
    double floatMax = 1000.0;
    bool floatMode = false;

    void setInt(int value);
    void setFloat(double value);
    int getInt() const;
    double getFloat() const;
    void stepUp(int count);
    void stepDown(int count);

    virtual void setText(const QString& text);
    virtual QString getText() const;
    virtual void enableWindow(bool on);

    CSuperEdit* edit() const { return m_edit; }
    CSuperSpinnerCtrl* button() const { return m_button; }
    int controlId() const { return m_controlId; }

signals:
    void notify(int code, int item);
    // The edit field lost the focus to a widget (null: none).
    void focusLost(QWidget* to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    CSuperEdit* m_edit = nullptr;
    CSuperSpinnerCtrl* m_button = nullptr;
    int m_controlId = 0;
};

} // namespace VivarUzuzedid
