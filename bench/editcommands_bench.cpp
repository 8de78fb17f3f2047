// The editor commands that change every line of a text, on the source editor control
// as the windows run them: Format Code (the control's part, after the new text is laid
// out), Comment, Uncomment, Tab over all and Replace All with a place on every line,
// and over a rectangle from the first line to the last (Ctrl+Home, Alt+Shift+Right three
// times, Alt+Shift to the last line) Tab, Delete and a paste of the same rectangle, and
// Shift+Tab at a caret on every line, each with its Undo and Redo, over texts of
// 25,000, 50,000 and 100,000 lines (or the line counts given as arguments), a bookmark
// on every tenth line and a breakpoint on every seventh. Prints each time beside the text's size and per 10,000 lines: a cost
// in proportion to the text keeps the last columns level. Arguments: line counts, and
// the first words of the commands to run (all when none is named). Runs offscreen.
#include "asmedit/source_formatter.h"
#include "editor/source_pane_commands.h"
#include "platform/source_editor_widget.h"
#include "platform/free_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Unformatted lines, as typed: Format Code re-lays each one; every line holds "step".
QByteArray source_of(int lines)
{
    static const char* const shapes[] = {"L%d:  ld  a, %d ; step", "  add   hl,de  ;step %d",
                                         "\tjr  nz , L%d ; step", "; step %d of the loop",
                                         "  db  'a;b' , %d ; step"};
    QByteArray text;
    char line[64];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, shapes[i % 5], i, i % 256);
        text += line;
        if (i + 1 < lines) text += "\r\n";
    }
    return text;
}

double ms_of(const std::function<void()>& f)
{
    QElapsedTimer clock;
    clock.start();
    f();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Command {
    const char* name;
    // Once for a text, then before each run: what the command starts from (its time
    // is not counted); then the command.
    std::function<void(platform::SourceEditor&)> setup, prepare, run;
};

}   // namespace

int main(int argc, char* argv[])
{
    platform::keep_freed_memory();   // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Arguments: line counts, and words that pick the commands whose names start with them.
    std::vector<int> sizes;
    std::vector<std::string> picked;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0) sizes.push_back(std::atoi(argv[i]));
        else picked.emplace_back(argv[i]);
    }
    if (sizes.empty()) sizes = {25000, 50000, 100000};

    // Format Code's new text is laid out first (its time printed on a line of its
    // own): the time beside it is the control's.
    std::string formatted;
    const auto none = [](platform::SourceEditor&) {};
    const auto select_all = [](platform::SourceEditor& p) { p.selectAll(); };
    // A rectangle from the first line's start to `column` of the last line.
    const auto rectangle = [](platform::SourceEditor& p, long column) {
        using B = QsciScintillaBase;
        const long last =
            p.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(p.lines() - 1));
        p.SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR, 0UL);
        p.SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET,
                        static_cast<unsigned long>(last + column));
    };
    const auto three_columns = [rectangle](platform::SourceEditor& p) { rectangle(p, 3); };
    const Command commands[] = {
        {"Format Code",
         [&formatted](platform::SourceEditor& p) {
             const QByteArray text = p.editor_bytes();
             const double ms = ms_of([&] {
                 formatted = asmedit::format_asm_code(
                     std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                     asmedit::FormatOptions{});
             });
             std::printf("%-16s %8d %10lld %10.1f\n", "(laid out)", p.lines(),
                         static_cast<long long>(text.size()), ms);
         },
         none, [&formatted](platform::SourceEditor& p) { p.rewrite_text(formatted); }},
        {"Comment", none, select_all,
         [](platform::SourceEditor& p) { editor::comment_command(p, ';'); }},
        {"Uncomment",
         [](platform::SourceEditor& p) {
             p.selectAll();
             editor::comment_command(p, ';');
         },
         select_all, [](platform::SourceEditor& p) { editor::comment_command(p, ';'); }},
        {"Tab over all", none, select_all,
         [](platform::SourceEditor& p) { QTest::keyClick(&p, Qt::Key_Tab); }},
        {"Replace All", none, none,
         [](platform::SourceEditor& p) {
             p.replace_all(QStringLiteral("step"), QStringLiteral("pass"));
         }},
        {"Tab rectangle", none, three_columns,
         [](platform::SourceEditor& p) { QTest::keyClick(&p, Qt::Key_Tab); }},
        {"Shift+Tab carets", none, [rectangle](platform::SourceEditor& p) { rectangle(p, 0); },
         [](platform::SourceEditor& p) {
             QTest::keyClick(&p, Qt::Key_Backtab, Qt::ShiftModifier);
         }},
        {"Delete rectangle", none, three_columns,
         [](platform::SourceEditor& p) { QTest::keyClick(&p, Qt::Key_Delete); }},
        {"Paste rectangle",
         [three_columns](platform::SourceEditor& p) {
             three_columns(p);
             p.copy_selection();
         },
         three_columns, [](platform::SourceEditor& p) { p.paste_clipboard(); }},
    };

    std::printf("%-16s %8s %10s %10s %10s %10s %12s %12s %12s\n", "command", "lines", "bytes", "ms",
                "undo ms", "redo ms", "ms/10k", "undo/10k", "redo/10k");
    for (const Command& c : commands) {
        if (!picked.empty()
            && std::none_of(picked.begin(), picked.end(), [&c](const std::string& w) {
                   return std::string_view(c.name).starts_with(w);
               }))
            continue;
        for (const int lines : sizes) {
            const QByteArray text = source_of(lines);
            platform::SourceEditor pane;
            pane.resize(900, 700);
            pane.show();
            pane.load_file_bytes(text, false);
            for (int l = 1; l <= lines; ++l) {
                if (l % 10 == 0) pane.toggle_bookmark(l);
                if (l % 7 == 0) pane.toggle_breakpoint(l);
            }
            pane.setFocus();
            c.setup(pane);
            const QByteArray before = pane.editor_bytes();
            // The best of three rounds of the command, its Undo and its Redo.
            double done = 1e300, undone = 1e300, redone = 1e300;
            QByteArray after;
            bool back = true, again = true;
            for (int round = 0; round < 3; ++round) {
                c.prepare(pane);
                done = std::min(done, ms_of([&] { c.run(pane); }));
                after = pane.editor_bytes();
                undone = std::min(undone, ms_of([&] { pane.undo_edit(); }));
                back = back && pane.editor_bytes() == before;
                redone = std::min(redone, ms_of([&] { pane.redo_edit(); }));
                again = again && pane.editor_bytes() == after;
                pane.undo_edit();
            }
            const double per = 10000.0 / lines;
            std::printf("%-16s %8d %10lld %10.1f %10.1f %10.1f %12.2f %12.2f %12.2f%s\n", c.name,
                        lines, static_cast<long long>(before.size()), done, undone, redone,
                        done * per, undone * per, redone * per,
                        after == before   ? "  (changed nothing)"
                        : !back || !again ? "  (Undo or Redo did not give the text back)"
                                          : "");
            std::fflush(stdout);
        }
    }
    return 0;
}
