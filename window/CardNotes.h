#pragma once

#include <QObject>
#include <QString>

#include <string_view>

// What the list tells of a card beyond its header line, from elsewhere in the
// program: the list knows nothing of where it comes from.
class CardNotes : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // When the card with this header is to be told, in words for its row's
    // tooltip and accessible description; empty when it has no reminder.
    virtual QString reminderOf(std::string_view header) const = 0;

signals:
    // Any card's note may read differently now.
    void changed();
};
