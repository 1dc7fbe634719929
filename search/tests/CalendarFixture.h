#pragma once
// Fixed calendars and local times for the tests of dates: a zone by name, a local time read
// from "2024-03-13T15:00", an instant written back as local ISO-8601 text.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "search/Calendar.h"

namespace ambrel::test {

inline Calendar calendarIn(const QString& zone, Weekday firstWeekday = Weekday::monday)
{
    const auto calendar = Calendar::fixed(zone.toStdString(), firstWeekday);
    if (!calendar)
        qFatal("unknown time zone %s", qPrintable(zone));
    return *calendar;
}

// Reads "2024-03-31T12:00" as a local time of the calendar's zone.
inline double localInstant(const Calendar& calendar, const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    const QDate date = parsed.date();
    const QTime time = parsed.time();
    const auto instant = calendar.instant(
        {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()});
    if (!instant)
        qFatal("no local time %s", qPrintable(text));
    return *instant;
}

inline QString iso(const Calendar& calendar, double instant)
{
    return QString::fromStdString(calendar.isoText(instant));
}

} // namespace ambrel::test
