#pragma once
// A flat combo box with a gradient drop-down button that rises while the
// pointer is over it or it has the focus, with optional auto-completion of
// typed text from its list.

#include <QComboBox>
#include <QTimer>

namespace VivarUzuzedid {

class CSuperComboBox : public QComboBox {
    Q_OBJECT
public:
    // Drawing states.
    enum DrawState { Normal = 1, Raised = 2, Pressed = 3 };
    // The hover timer's id and period.
    static constexpr int HoverTimerId = 1;
    static constexpr int HoverTimerMs = 10;

    explicit CSuperComboBox(QWidget* parent = nullptr);

    // Needs an editable box.
    void setAutoComplete(bool on);
    // With selection the selected entry's text, else the edit text.
    QString getText(bool selection) const;

    int buttonWidth() const { return m_buttonWidth; }
    bool isRaised() const { return m_raised; }
    // The state the last paint drew.
    int drawnState() const { return m_drawnState; }
    QTimer& hoverTimer() { return m_timer; }
    // One step of the hover timer.
    void timerStep();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void requestDraw(int state);
    void onEditUpdate(const QString& typed);
    bool cursorOver() const;

    int m_buttonWidth = 0;
    bool m_buttonDown = false;
    bool m_raised = false;
    bool m_focus = false;
    bool m_autoComplete = false;
    bool m_completerConnected = false;
    // A state asked for since the last paint (0: none).
    int m_requestedState = 0;
    int m_drawnState = 0;
    QTimer m_timer;
};

} // namespace VivarUzuzedid
