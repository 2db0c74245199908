#pragma once

#include <QString>

// The names the running copy is reached by on the session bus.
namespace BusNames
{
// The program's id, which its desktop entry is installed under.
const QString Service = QStringLiteral(TINDALOR_APP_ID);
const QString Path = QLatin1Char('/') + QString(Service).replace(u'.', u'/');
const QString Application = QStringLiteral("org.freedesktop.Application");
// moc takes the card adaptor's interface name only as it stands, so it is
// spelt out there as well.
const QString Cards = QStringLiteral("org.olm.Tindalor.Cards");
// The errors of the card interface: a card the input cannot make, and one
// the file cannot take.
const QString Refused = Service + QStringLiteral(".Error.Refused");
const QString NotWritten = Service + QStringLiteral(".Error.NotWritten");
} // namespace BusNames
