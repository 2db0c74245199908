#pragma once

#include <QObject>
#include <QString>

#include <string_view>

// A card's marks: what the list shows beside a card's header line, from
// elsewhere in the program; the list knows nothing of where they come from.
class CardMarks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // When the card with this header is to be told, in words for its row's
    // tooltip and accessible description; empty when it has no reminder.
    virtual QString reminderOf(std::string_view header) const = 0;

signals:
    // Any card's marks may read differently now.
    void changed();
};
