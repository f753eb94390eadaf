// An IPv4 address entry: four fields of 0..255 separated by dots in one
// edit-like box, for the scan range of the main window. A blank field reads
// as 0, so text() is always a full dotted address. The box is one Tab stop:
// Tab enters its first field and leaves it from any field; a dot, a full
// field, the arrow keys and backspace move between the fields.
#pragma once

#include <QFrame>
#include <QString>

#include <array>

class QLineEdit;

namespace qamo {

class CIPAddressCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    // "a.b.c.d", blank fields as 0.
    QString text() const;
    // Takes up to four dot-separated numbers; each is clamped to 0..255, and a
    // part that is not a number leaves its field blank.
    void setText(const QString& address);
    // One field's value, -1 when blank.
    int field(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetField(int index, int value);
    void OnFieldEdited(int index);
    void FocusField(int index, bool atEnd);
    // Shift+Tab from any field: on to the Tab stop before the control.
    void LeaveBackwards();
    int IndexOf(QObject* watched) const;

    std::array<QLineEdit*, 4> m_fields{};
};

}  // namespace qamo
