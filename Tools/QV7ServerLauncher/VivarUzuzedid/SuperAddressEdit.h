#pragma once
// An IPv4 address editor: four number fields 0 to 255 separated by dots,
// read and written as one dotted text.

#include <QWidget>

class QLineEdit;

namespace VivarUzuzedid {

class CSuperAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit CSuperAddressEdit(QWidget* parent = nullptr);

    // Blank fields read as 0; the text is always four numbers.
    QString text() const;
    // A text that is not four numbers 0 to 255 separated by dots blanks
    // every field.
    void setText(const QString& text);
    void setAddress(int a, int b, int c, int d);
    QLineEdit* field(int index) const { return m_fields[index]; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_fields[4] = {};
};

} // namespace VivarUzuzedid
