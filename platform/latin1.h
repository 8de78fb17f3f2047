#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Texts of the program are bytes, one character each (Latin-1): every byte value
// survives the way into a QString.
inline QString latin1(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The way back: a character outside Latin-1 becomes '?'.
inline std::string latin1_bytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

}   // namespace platform
