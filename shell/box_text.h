#pragma once

#include <QString>

namespace shell {

inline const QString app_title = QStringLiteral("Z80 Corvantis");
inline const QString app_version = QStringLiteral("11.673");

// Breaks each word longer than 55 characters once, after the last "\" (else the last
// "_") among its first 55 characters, so long paths fit the message box. A trailing
// CR LF is dropped first.
QString wrap_long_words(const QString& text);

}  // namespace shell
