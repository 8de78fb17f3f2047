/*
 * Reads the BASIC line number out of a compiler warning line.
 */
#include "basicedit/basic_warnings.h"

#include "platform/number_text.h"

namespace basicedit {

std::optional<int> warning_line_number(const QString& line)
{
    if (!line.startsWith(QStringLiteral("Line "))) return std::nullopt;
    const QByteArray rest = line.mid(5).toLatin1();
    return platform::rounded_int(platform::leading_number(
        std::string_view(rest.constData(), static_cast<std::size_t>(rest.size()))));
}

}   // namespace basicedit
