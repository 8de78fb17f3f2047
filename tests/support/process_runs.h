#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

namespace corvantis_test {

// Whether the process `pid` still runs: gone, or ended and not yet reaped, it does not.
inline bool runs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(") ");
    return end >= 0 && end + 2 < text.size() && text[end + 2] != 'Z';
}

}   // namespace corvantis_test
