/*
 * Formats the current date by the system locale's short format.
 */
#include "window/DateStamp.h"

#include <QDate>
#include <QLocale>

QString TodaysDateStamp()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}
