/*
 * Joins four line edits and three dot labels into one address editor, laid out by hand at each
 * resize. The constructor installs the widget as event filter on its fields, which lets a typed
 * dot move the focus on. Range checks on typing come from the validators, while setText checks its
 * own input.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperAddressEdit.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace VivarUzuzedid {

CSuperAddressEdit::CSuperAddressEdit(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setFrame(false);
        m_fields[i]->setAlignment(Qt::AlignCenter);
        m_fields[i]->setMaxLength(3);
        m_fields[i]->setValidator(new QIntValidator(0, 255, m_fields[i]));
        m_fields[i]->installEventFilter(this);
        if (i < 3)
            (new QLabel(QStringLiteral("."), this))->setObjectName(QStringLiteral("dot%1").arg(i));
    }
    setFocusProxy(m_fields[0]);
}

QString CSuperAddressEdit::text() const
{
    QStringList parts;
    for (QLineEdit* field : m_fields)
        parts << QString::number(field->text().toInt());
    return parts.join(QLatin1Char('.'));
}

void CSuperAddressEdit::setText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    bool valid = parts.size() == 4;
    int values[4] = {};
    // The validity test comes first, so parts is not indexed when the count is wrong. No field
    // changes until all four numbers are checked.
    for (int i = 0; valid && i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        valid = ok && values[i] >= 0 && values[i] <= 255;
    }
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(valid ? QString::number(values[i]) : QString());
}

void CSuperAddressEdit::setAddress(int a, int b, int c, int d)
{
    const int values[4] = {a, b, c, d};
    // Only the low 8 bits are kept: 256 shows as 0 and -1 as 255.
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number(values[i] & 0xFF));
}

void CSuperAddressEdit::resizeEvent(QResizeEvent*)
{
    // At width 200 each quarter is 50: the first field covers 2 to 45, its dot 46 to 49, and the
    // next field starts at 52.
    const int w = width() / 4;
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setGeometry(i * w + 2, 1, w - 6, height() - 2);
    const QList<QLabel*> dots = findChildren<QLabel*>();
    for (int i = 0; i < dots.size(); ++i)
        dots[i]->setGeometry((i + 1) * w - 4, 1, 4, height() - 2);
}

bool CSuperAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A dot moves on to the next field.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Period)
        for (int i = 0; i < 3; ++i)
            if (watched == m_fields[i]) {
                m_fields[i + 1]->setFocus();
                // With the old number selected, the next digit typed replaces it.
                m_fields[i + 1]->selectAll();
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

} // namespace VivarUzuzedid
