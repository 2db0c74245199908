#pragma once

#include <QString>
#include <QStringList>

#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

// A card that comes from outside the window (the command line, the bus),
// checked as "Create Mib" checks the window's fields, in card-file bytes.
struct NewCard {
    std::string id;
    std::vector<std::string> lines;
};

// The card of this ID and these lines, up to the first empty one; or, when
// the input cannot make a card, the words that show the user why.
std::variant<NewCard, QString> CheckedCard(const QString& id, const QStringList& lines);

// The lines of in up to the first empty one or the end, each without its
// line end (LF or CR LF); what follows the empty line is not read.
QStringList LinesUpToEmpty(std::istream& in);
