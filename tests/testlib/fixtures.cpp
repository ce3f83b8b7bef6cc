/*
 * Reads test data files from the ZENTARI_TEST_DATA folder, stopping the program with qFatal when
 * one is missing, and turns UTC+8 wall-clock fields into local date-times.
 */
#include "fixtures.h"

#include <QFile>
#include <QTimeZone>

QString Fixtures::dataPath(const QString &relative)
{
    return QStringLiteral(ZENTARI_TEST_DATA "/") + relative;
}

QByteArray Fixtures::readData(const QString &relative)
{
    QFile f(dataPath(relative));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return f.readAll();
}

QByteArray Fixtures::jakimMonth(const QString &zone, int year, int month)
{
    return readData(QStringLiteral("jakim/%1_%2_%3.json").arg(zone).arg(year).arg(month));
}

QByteArray Fixtures::zonesJson()
{
    return readData(QStringLiteral("jakim/zones.json"));
}

QDateTime Fixtures::myt(int y, int mo, int d, int h, int mi, int s, int ms)
{
    // A fixed offset of 8 * 3600 = 28800 s; 13:14 at UTC+8 becomes 05:14 in a process running in
    // UTC.
    const QDateTime utc8(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(8 * 3600));
    return utc8.toLocalTime();
}
