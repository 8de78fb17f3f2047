/*
 * Styles source text in a QScintilla control one line at a time, using BASIC or assembler rules
 * chosen when the lexer is built. styleText styles the range the control asks for. When that range
 * is longer than eager_limit bytes, it styles only from two lines above the first visible line and
 * records the part it skipped in m_plain. restyle_visible later styles whatever part of those
 * skipped stretches has scrolled into view, and text_changed trims them, because an edit gets
 * everything after it styled again. The rest of the file is the pane's keyword auto-case and its
 * keyword event, which reuse the lexer's keyword set and BASIC line styler.
 */
#include "platform/source_editor_widget_lexer.h"

#include "platform/plain_text.h"
#include "platform/source_editor_widget.h"

#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <string>
#include <string_view>

namespace platform {

SourceLexer::SourceLexer(QObject* parent, bool basic)
    : QsciLexerCustom(parent), keywords(!basic), m_basic(basic)
{
}

const char* SourceLexer::language() const
{
    return m_basic ? "BASIC" : "Assembler";
}

QString SourceLexer::description(int style) const
{
    // Style numbers outside 0 to 5 get an empty description.
    switch (style) {
    case 0: return QStringLiteral("Text");
    case 1: return QStringLiteral("Keyword");
    case 2: return QStringLiteral("Comment");
    case 3: return QStringLiteral("Number");
    case 4: return QStringLiteral("String");
    case 5: return QStringLiteral("Assembler");
    default: return {};
    }
}

void SourceLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed || end <= start) return;
    // Styling always starts at the start of the line holding start, so the line stylers see whole
    // lines.
    const long from = line_start(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    // The end is clipped to the document length, so a stale end past the text is never read.
    const long to = std::min<long>(end, ed->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    if (to <= from) return;
    // Any skipped stretch reaching past from is cut back, because everything from here on is
    // either styled now or recorded again below.
    forget_plain_from(from);
    // A long stretch before the screen (a listing shown at its end) keeps the
    // styles it has and is styled properly once it scrolls into view.
    long real_from = from;
    if (to - from > eager_limit) {
        const long first = ed->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
        real_from = std::max(from, line_start(std::max(0L, first - 2)));
    }
    if (real_from > from) m_plain.push_back({from, real_from});
    style_range(real_from, to);
}

void SourceLexer::restyle_visible()
{
    QsciScintilla* ed = editor();
    if (!ed || m_plain.empty()) return;
    const long first = ed->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long count = ed->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    const long vs = line_start(std::max(0L, first - 2));
    const long ve = line_start(first + count + 2);
    long lowest = -1;
    for (const auto& [p0, p1] : m_plain)
        if (p0 < ve && p1 > vs) {
            const long a = std::max(p0, vs);
            if (lowest < 0 || a < lowest) lowest = a;
        }
    if (lowest < 0) return;
    const long b = std::min(ve, ed->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    forget_plain_from(lowest);
    style_range(lowest, b);   // what lies after it is styled again when shown
}

void SourceLexer::text_changed(long pos)
{
    // editor() is used here without a check, so an editor must be attached.
    forget_plain_from(
        line_start(editor()->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, pos)));
}

long SourceLexer::line_start(long line) const
{
    const long p = editor()->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
    // SCI_POSITIONFROMLINE gives -1 for a line past the end, and this maps that to the document
    // length, so window ends clamp to the text.
    return p < 0 ? editor()->SendScintilla(QsciScintilla::SCI_GETLENGTH) : p;
}

void SourceLexer::forget_plain_from(long pos)
{
    // Every stretch is cut off at pos, and those left empty are dropped; for example, [0,100) and
    // [200,300) cut at 150 leave only [0,100).
    for (auto& r : m_plain) r.second = std::min(r.second, pos);
    std::erase_if(m_plain, [](const auto& r) { return r.second <= r.first; });
}

// One style byte per text byte, handed over in one message.
void SourceLexer::style_range(long from, long to)
{
    QsciScintilla* ed = editor();
    if (to <= from) return;
    const char* p = reinterpret_cast<const char*>(ed->SendScintilla(
        QsciScintilla::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    if (!p) return;
    const std::string_view text(p, static_cast<std::size_t>(to - from));
    // Bytes not covered by any run, line ends included, keep style 0.
    m_styles.assign(text.size(), '\0');
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t e = text::line_end(text, at);
        if (m_basic) style_basic_line(text.substr(at, e - at), keywords, m_runs);
        else style_asm_line(text.substr(at, e - at), keywords, m_runs);
        // Run starts are offsets within the line, so at is added to turn them into offsets within
        // the range.
        for (const StyledRun& r : m_runs)
            std::fill_n(m_styles.begin()
                            + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(r.start)),
                        r.length, static_cast<char>(r.style));
        // The line terminator is skipped, so the next line starts after the CR, LF or CR LF.
        at = e + text::line_end_length(text, e);
    }
    startStyling(static_cast<int>(from));
    // startStyling sets the start position, and this one message then writes m_styles.size() style
    // bytes from there.
    ed->SendScintilla(QsciScintilla::SCI_SETSTYLINGEX, static_cast<unsigned long>(m_styles.size()),
                      m_styles.data());
}

// The keyword auto-case of a pane and its keyword event.

bool SourceEditor::ends_word(char c)
{
    // Unlike the break set in word_ended, line ends also count, so a word can be found back from a
    // line's end position.
    return c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '=' || c == '\r'
           || c == '\n';
}

// Walks back from end over non-separator characters to find the word start, looks up the keyword's
// spelling, and replaces the word only when it is a keyword written differently and sits in plain
// text or keyword style.
void SourceEditor::auto_case(long end)
{
    if (!m_lexer || !m_settings.auto_case) return;
    const long line = SendScintilla(SCI_LINEFROMPOSITION, end);
    const long line_start = SendScintilla(SCI_POSITIONFROMLINE, line);
    long from = end;
    while (from > line_start
           && !ends_word(static_cast<char>(SendScintilla(SCI_GETCHARAT, from - 1))))
        --from;
    if (from == end) return;
    QByteArray text;
    // The whole line up to end is copied, not only the word, so the styler sees an earlier quote
    // or comment start that changes the word's style.
    for (long p = line_start; p < end; ++p)
        text.append(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)));
    const std::string word(text.constData() + (from - line_start),
                           static_cast<std::size_t>(end - from));
    const std::string spelled = m_lexer->keywords.spelling(word);
    // An empty result or an identical spelling leaves nothing to replace.
    if (spelled.empty() || spelled == word) return;
    // Words in a comment, a string or an assembler line keep their case.
    std::vector<StyledRun> runs;
    // The line is always styled with BASIC rules here, whatever kind the lexer is; the run
    // covering the word's first character decides.
    style_basic_line(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                     m_lexer->keywords, runs);
    for (const StyledRun& r : runs)
        if (r.start <= from - line_start && from - line_start < r.start + r.length
            && r.style != AsmStyle::text && r.style != AsmStyle::keyword)
            return;
    // The target range covers exactly the word [from, end), and SCI_REPLACETARGET puts the
    // spelling in its place.
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(spelled.size()), spelled.c_str());
}

void SourceEditor::line_finished()
{
    // This is the line above the caret's line; when the caret is on the first line there is none
    // and nothing happens.
    const long line = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS)) - 1;
    if (line < 0) return;
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    auto_case(end);
    if (m_settings.auto_format)
        recolor(static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, line)), static_cast<int>(end));
}

void SourceEditor::word_ended()
{
    if (!m_lexer) return;
    // The word is what stands between the blank just typed and the previous
    // blank, TAB, bracket, comma or line start.
    const long end = SendScintilla(SCI_GETCURRENTPOS) - 1;
    const long line_start =
        SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, end));
    long from = end;
    while (from > line_start) {
        const char c = static_cast<char>(SendScintilla(SCI_GETCHARAT, from - 1));
        if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '=') break;
        --from;
    }
    if (from == end) return;
    QByteArray word;
    for (long p = from; p < end; ++p)
        word.append(static_cast<char>(SendScintilla(SCI_GETCHARAT, p)));
    // The word's bytes are sent as Latin-1 text.
    if (m_lexer->keywords.contains(word.toStdString()))
        emit keyword_typed(QString::fromLatin1(word));
}

}   // namespace platform
