#pragma once

#include <QFont>

namespace debug {

// The fixed-pitch font of the listing and log rows.
inline QFont rows_font()
{
    QFont f(QStringLiteral("Lucida Console"));
    f.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(9.75);
    return f;
}

}   // namespace debug
