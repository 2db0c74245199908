#include "window/FindField.h"

#include "window/ChosenCard.h"
#include "window/FoundCardsModel.h"

#include <QKeyEvent>
#include <QListView>

namespace
{
// Over the list's caption, clear of the question mark at the right.
constexpr QRect FindFieldPlace(400, 20, 185, 19);
} // namespace

FindField::FindField(FoundCardsModel* found, ChosenCard* chosen, QWidget* caption, QWidget* form)
    : QLineEdit(form), found_(found), chosen_(chosen), caption_(caption)
{
    setObjectName(QStringLiteral("FindField"));
    setGeometry(FindFieldPlace);
    setAccessibleName(QStringLiteral("Find"));
    setClearButtonEnabled(true);
    hide();
}

void FindField::readBodies()
{
    found_->readBodies();
}

void FindField::open()
{
    caption_->hide();
    show();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void FindField::close()
{
    if (isHidden())
        return;
    const int chosen = chosen_->row();
    // Before the field goes, or the focus would pass on to the ID field,
    // which clears the editor.
    if (hasFocus())
        chosen_->list()->setFocus(Qt::OtherFocusReason);
    clear();
    found_->find({});
    hide();
    caption_->show();
    if (chosen >= 0)
        chosen_->chooseQuietly(chosen);
}

void FindField::narrowTo(const QString& text)
{
    found_->find(text);
    const int chosen = chosen_->row();
    if (chosen >= 0)
        chosen_->scrollTo(chosen);
}

// Escape is the field's own while it has the focus, before any key the
// window gives it.
bool FindField::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void FindField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QLineEdit::keyPressEvent(event);
}

void FindField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Left empty, the field has done its work.
    if (text().isEmpty())
        QMetaObject::invokeMethod(this, &FindField::close, Qt::QueuedConnection);
}
