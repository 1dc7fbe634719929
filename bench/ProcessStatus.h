#pragma once
// For the benchmarks that report their own memory: a line of /proc/self/status in megabytes.

#include <QByteArray>
#include <QFile>

namespace ambrel::bench {

// "VmRSS" (resident now) or "VmHWM" (resident at its peak), in megabytes; -1 when unreadable.
inline double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace ambrel::bench
