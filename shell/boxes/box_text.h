#pragma once

#include "core/app_identity.h"

#include <QString>

namespace shell {

inline const QString app_title =
    QString::fromLatin1(core::app_title.data(), static_cast<qsizetype>(core::app_title.size()));
inline const QString app_version =
    QString::fromLatin1(core::app_version.data(), static_cast<qsizetype>(core::app_version.size()));

// Breaks each word longer than 55 characters once, after the last "\" (else the last
// "_") among its first 55 characters, so long paths fit the message box. A trailing
// CR LF is dropped first.
QString wrap_long_words(const QString& text);

}  // namespace shell
