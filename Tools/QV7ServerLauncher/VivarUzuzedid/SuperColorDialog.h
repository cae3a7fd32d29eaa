#pragma once
// The colour chooser of the option tree: red, green and blue fields found
// by their labels, a swatch of the colour typed, and an optional vertical
// intensity bar with a read-only field showing 1.0 to 5.0.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QLineEdit;
class QSlider;

namespace VivarUzuzedid {

class CSuperColorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int TrackMin = 100;
    static constexpr int TrackMax = 500;
    // The dialog's own size before the intensity column is added.
    static constexpr int BaseWidth = 260;
    static constexpr int BaseHeight = 170;

    CSuperColorDialog(ColorRef initial, unsigned dialogFlags, QWidget* parent, bool showIntensity, float intensity);

    // Running from the start of the modal run until OK or Cancel.
    int exec() override;
    // Places the intensity controls and fills the fields; the modal run
    // calls it first.
    virtual void initDialog();
    virtual void setColor(ColorRef color);
    // False when no field is found or a value is -1; a missing field reads 0.
    bool readColor(int& red, int& green, int& blue) const;
    // The intensity field's number (0.0 when it holds none).
    float readIntensity() const;

    void setInitialColor(ColorRef color) { m_initial = color; }
    void setShowIntensity(bool on) { m_showIntensity = on; }
    bool showIntensity() const { return m_showIntensity; }
    void setIntensity(float value) { m_intensity = value; }
    float intensity() const { return m_intensity; }
    bool isRunning() const { return m_running; }
    // The colour chosen by OK, or the one set last.
    ColorRef color() const { return m_current; }
    QSlider* trackBar() const { return m_track; }
    QLineEdit* intensityField() const { return m_field; }
    // Called on every change of the colour fields while the dialog runs;
    // cleared when the dialog ends.
    std::function<void()> hook;

    // Moves the track bar and writes the field from its position.
    void onTrackBarScroll();

public slots:
    void accept() override;
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The field that follows each label among the children; null when absent.
    void findFields(QLineEdit*& red, QLineEdit*& green, QLineEdit*& blue) const;
    void updateSwatch();

    QFont m_font;
    QSlider* m_track = nullptr;
    QLineEdit* m_field = nullptr;
    QWidget* m_swatch = nullptr;
    bool m_showIntensity;
    float m_intensity;
    int m_width = -1;
    int m_height = -1;
    ColorRef m_initial;
    ColorRef m_current;
    unsigned m_flags;
    bool m_running = false;
    bool m_initialised = false;
};

} // namespace VivarUzuzedid
