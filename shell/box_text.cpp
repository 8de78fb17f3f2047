/*
 * Inserts CR LF breaks into over-long words of message-box text, line by line.
 */
#include "shell/box_text.h"

#include <QStringList>
#include <algorithm>

namespace shell {

QString wrap_long_words(const QString& text)
{
    QString t = text;
    if (t.endsWith(QLatin1String("\r\n"))) t.chop(2);
    QStringList lines = t.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& w : words) {
            // A word of exactly 55 characters stays whole.
            if (w.size() <= 55) continue;
            const QString head = w.left(55);
            // A path breaks after its last separator, "\\" or the "/" of Linux paths.
            int b =
                std::max(head.lastIndexOf(QLatin1Char('\\')), head.lastIndexOf(QLatin1Char('/')));
            if (b < 0) b = head.lastIndexOf(QLatin1Char('_'));
            // One break per word at most: a 70-character path whose last "/" among its first 55 is
            // at index 40 splits into 41 and 29 characters; a word with neither a separator nor
            // "_" there stays whole.
            if (b >= 0) w = w.left(b + 1) + QStringLiteral("\r\n") + w.mid(b + 1);
        }
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral("\r\n"));
}

}   // namespace shell
