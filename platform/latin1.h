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

// The clipboard format in which the panes hand on their own bytes beside the text, so
// that a NUL survives a copy between them.
inline const QString source_bytes_format = QStringLiteral("application/x-corvantis-source-bytes");

}   // namespace platform
