#pragma once

#include "core/app_identity.h"
#include "platform/latin1.h"

#include <QString>

namespace shell {

inline const QString app_title = platform::latin1(core::app_title);
inline const QString app_version = platform::latin1(core::app_version);

// Breaks each word longer than 55 characters once, after the last "\" (else the last
// "_") among its first 55 characters, so long paths fit the message box. A trailing
// CR LF is dropped first.
QString wrap_long_words(const QString& text);

}   // namespace shell
