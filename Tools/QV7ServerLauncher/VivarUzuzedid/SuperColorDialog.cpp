/*
 * Runs a modal colour chooser whose edits hold the colour as text. exec() calls initDialog()
 * before the modal loop; it creates the slider and its field on the first run, places them and
 * writes the initial colour into the edits. Each change of an edit recolours the swatch and calls
 * the hook. OK parses the edits and the intensity field into m_current and m_intensity, while
 * Cancel parses nothing.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColorDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VivarUzuzedid {

namespace {

// These texts are also lookup keys: findFields compares them whole, ampersands included.
const char* const Labels[3] = {"&Red:", "&Green:", "Bl&ue:"};

} // namespace

CSuperColorDialog::CSuperColorDialog(ColorRef initial, unsigned dialogFlags, QWidget* parent, bool showIntensity,
                                     float intensity)
    : QDialog(parent), m_showIntensity(showIntensity), m_intensity(intensity), m_initial(initial),
      m_current(initial), m_flags(dialogFlags)
{
    setWindowTitle(QStringLiteral("Color"));
    resize(BaseWidth, BaseHeight);
    m_swatch = new QWidget(this);
    m_swatch->setObjectName(QStringLiteral("swatch"));
    m_swatch->setGeometry(10, 10, 80, 80);
    m_swatch->setAutoFillBackground(true);
    for (int i = 0; i < 3; ++i) {
        // Each edit is created right after its label, because findFields takes the child that
        // follows a label as its field.
        auto* label = new QLabel(QString::fromLatin1(Labels[i]), this);
        label->setGeometry(100, 10 + i * 28, 50, 22);
        auto* edit = new QLineEdit(this);
        edit->setGeometry(150, 10 + i * 28, 45, 22);
        edit->setMaxLength(3);
        label->setBuddy(edit);
        // textChanged also fires for setText, so setColor can reach the hook while some edits
        // still hold their old values.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            updateSwatch();
            if (hook)
                hook();
        });
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(10, BaseHeight - 34, 80, 24);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSuperColorDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(100, BaseHeight - 34, 80, 24);
    connect(cancel, &QPushButton::clicked, this, &CSuperColorDialog::reject);
}

int CSuperColorDialog::exec()
{
    m_running = true;
    initDialog();
    return QDialog::exec();
}

void CSuperColorDialog::initDialog()
{
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPixelSize(11);
    const QRect c = rect();
    const QRect track(c.right() - 50, c.top(), 40, c.height() - 30);
    if (!m_track) {
        // Created once and kept, so a second exec() only places and fills the same controls again.
        m_track = new QSlider(Qt::Vertical, this);
        m_track->setTickPosition(QSlider::TicksBothSides);
        // Down is the larger position.
        m_track->setInvertedAppearance(true);
        connect(m_track, &QSlider::valueChanged, this, [this] { onTrackBarScroll(); });
        m_field = new QLineEdit(this);
        m_field->setAlignment(Qt::AlignCenter);
        m_field->setReadOnly(true);
    }
    m_track->setGeometry(track);
    // Signals are held back while range and value change; onTrackBarScroll() is called once below,
    // when both are set.
    m_track->blockSignals(true);
    m_track->setRange(TrackMin, TrackMax);
    // The bar shows 1.0 to 5.0; a larger intensity from a value text stands at the end.
    const float shown = std::isfinite(m_intensity) ? std::clamp(m_intensity, 1.0f, 5.0f) : 1.0f;
    // The position runs against the intensity: 1.0 gives 600 - 100 = 500 at the bottom, 5.0 gives
    // 600 - 500 = 100 at the top.
    m_track->setValue(static_cast<int>((TrackMin + TrackMax) - shown * 100.0f));
    m_track->blockSignals(false);
    m_field->setGeometry(track.left(), track.bottom() + 1, track.width(), 22);
    m_field->setFont(m_font);
    onTrackBarScroll();
    m_track->setVisible(m_showIntensity);
    m_field->setVisible(m_showIntensity);
    setColor(m_initial);
    m_initialised = true;
}

void CSuperColorDialog::findFields(QLineEdit*& red, QLineEdit*& green, QLineEdit*& blue) const
{
    red = green = blue = nullptr;
    QLineEdit** found[3] = {&red, &green, &blue};
    const QObjectList& kids = children();
    // Stops one short of the end, because a label needs a child after it.
    for (int i = 0; i + 1 < kids.size(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(kids[i]);
        if (!label)
            continue;
        // A following child that is not a line edit gives null, the same as a missing label.
        for (int k = 0; k < 3; ++k)
            if (label->text() == QLatin1String(Labels[k]))
                *found[k] = qobject_cast<QLineEdit*>(kids[i + 1]);
        if (red && green && blue)
            break;
    }
}

void CSuperColorDialog::setColor(ColorRef color)
{
    QLineEdit *red, *green, *blue;
    findFields(red, green, blue);
    // With none of the edits found, m_current is left unchanged as well.
    if (!red && !green && !blue)
        return;
    const int values[3] = {redOf(color), greenOf(color), blueOf(color)};
    QLineEdit* fields[3] = {red, green, blue};
    for (int k = 0; k < 3; ++k)
        if (fields[k])
            fields[k]->setText(QString::number(values[k]));
    m_current = color;
    updateSwatch();
}

bool CSuperColorDialog::readColor(int& red, int& green, int& blue) const
{
    QLineEdit *r, *g, *b;
    findFields(r, g, b);
    if (!r && !g && !b)
        return false;
    // toInt gives 0 for empty text and for text that is not a whole number, such as 1a.
    const auto value = [](QLineEdit* field) { return field ? field->text().trimmed().toInt() : 0; };
    red = value(r);
    green = value(g);
    blue = value(b);
    // Three characters leave room for -1, which refuses the colour. Other values outside the
    // range, such as 999, pass here and are clamped in accept().
    return red != -1 && green != -1 && blue != -1;
}

float CSuperColorDialog::readIntensity() const
{
    if (!m_field)
        return 0.0f;
    const QByteArray text = m_field->text().toUtf8();
    float value = 0.0f;
    if (std::sscanf(text.constData(), "%f", &value) != 1 || !std::isfinite(value))
        return 0.0f;
    return value;
}

void CSuperColorDialog::onTrackBarScroll()
{
    if (!m_track || !m_field)
        return;
    char text[32];
    // Position 350 shows 6.0 - 3.5 = 2.5.
    std::snprintf(text, sizeof text, "%.1f", (TrackMin + TrackMax) * 0.01 - m_track->value() * 0.01);
    m_field->setText(QString::fromLatin1(text));
}

void CSuperColorDialog::updateSwatch()
{
    int r = 0, g = 0, b = 0;
    readColor(r, g, b);
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, QColor(r & 0xFF, g & 0xFF, b & 0xFF));
    m_swatch->setPalette(palette);
}

void CSuperColorDialog::accept()
{
    // Taken from the field's text, so the result has one decimal: position 366 stands for 2.34 and
    // comes back as 2.3.
    m_intensity = readIntensity();
    m_running = false;
    int r = 0, g = 0, b = 0;
    // When the read is refused, the colour set last stays and the dialog still closes.
    if (readColor(r, g, b))
        m_current = makeColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    hook = nullptr;
    QDialog::accept();
}

void CSuperColorDialog::reject()
{
    m_running = false;
    hook = nullptr;
    QDialog::reject();
}

void CSuperColorDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the first resize event sets the final size: 260 by 170 gives 312 by 195.
    if (m_width < 0) {
        m_width = event->size().width() + 52;
        m_height = event->size().height() + 25;
    }
    if (m_showIntensity && m_initialised) {
        move(0, 0);
        // resize() leads to another resize event; the comparison ends that chain once the size
        // fits.
        if (size() != QSize(m_width, m_height))
            resize(m_width, m_height);
    }
}

} // namespace VivarUzuzedid
