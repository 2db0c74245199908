#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

// What a message box showed when it was caught.
struct CaughtBox {
    QString caption;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool closedByKey = false; // false: the key did not close it, so it was forced shut
    QPalette palette;
};

// Watches for modal message boxes while a test drives the program, records
// each one and closes it with a key, so a box never blocks the test.
class ModalBoxCatcher final : public QObject
{
    Q_OBJECT
public:
    explicit ModalBoxCatcher(Qt::Key closingKey = Qt::Key_Return);

    const QList<CaughtBox>& boxes() const { return boxes_; }
    void setClosingKey(Qt::Key key) { closingKey_ = key; }
    void forget() { boxes_.clear(); }

private:
    void inspect();

    QTimer poll_;
    Qt::Key closingKey_;
    QPointer<QMessageBox> pressed_; // the box the key was sent to
    QList<CaughtBox> boxes_;
};
