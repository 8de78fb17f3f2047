/*
 * Gives each source editor window its shared edit commands and the checking of a source file it
 * has read. `add_pane_commands` registers pane member functions as named actions. Find and Replace
 * All prompt through the dialog service and refuse any text the pane cannot hold before touching
 * it. `comment_command` brackets its edit with `begin_update`/`end_update`. `source_file_from`
 * turns a raw read into a bounded CR LF text with its stamp and file identity.
 */
#include "editor/source_pane_commands.h"
#include "editor/editor_command_ids.h"

#include "editor/source_text_rules.h"
#include "platform/latin1.h"
#include "platform/dialog_service.h"
#include "platform/plain_text.h"
#include "platform/source_marks.h"
#include "platform/source_editor_widget.h"
#include "shell/files/file_access.h"
#include "shell/windows/named_actions.h"

#include <QAction>

namespace editor {

void add_pane_commands(shell::NamedActions& named, QMenu* menu, platform::SourceEditor* pane)
{
    using K = QKeySequence;
    // Holds one row per command, with a pointer to the pane member it calls.
    struct PaneCommand {
        const char* name;
        const char* caption;
        QKeySequence key;
        void (platform::SourceEditor::*f)();
    };
    for (const PaneCommand& c : {PaneCommand{cmd::menuundo, "&Undo", K(Qt::CTRL | Qt::Key_Z),
                                             &platform::SourceEditor::undo_edit},
                                 PaneCommand{cmd::menuredo, "Re&do", K(Qt::CTRL | Qt::Key_Y),
                                             &platform::SourceEditor::redo_edit},
                                 PaneCommand{cmd::menucopy, "&Copy", K(Qt::CTRL | Qt::Key_C),
                                             &platform::SourceEditor::copy_selection},
                                 PaneCommand{cmd::menucut, "Cu&t", K(Qt::CTRL | Qt::Key_X),
                                             &platform::SourceEditor::cut_selection},
                                 PaneCommand{cmd::menupaste, "&Paste", K(Qt::CTRL | Qt::Key_V),
                                             &platform::SourceEditor::paste_clipboard}}) {
        // The member pointer is copied out so the lambda holds it by value after the list is gone.
        auto f = c.f;
        QAction* a =
            named.add_command(menu, QString::fromLatin1(c.name), QString::fromLatin1(c.caption),
                              c.key, [pane, f] { (pane->*f)(); });
        // The pane binds these keys itself while it has the focus.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
}

namespace {

// Returns true after showing the refusal box, and false, with no dialog, when the pane can hold
// the text.
bool refused(platform::DialogService& dialogs, const QString& text, const QString& refusal)
{
    if (platform::SourceEditor::can_hold(text)) return false;
    dialogs.message_box(refusal, platform::MsgStyle::error);
    return true;
}

}   // namespace

void find_command(platform::DialogService& dialogs, platform::SourceEditor& pane,
                  QString& last_find_text, const QString& refusal)
{
    const QString f = dialogs.input_box(QStringLiteral("Find what:"), pane.word_at_caret());
    // An empty answer or a refused text ends the command before searching, so `last_find_text`
    // changes only when a search has run.
    if (f.isEmpty() || refused(dialogs, f, refusal)) return;
    pane.find_next(f);
    last_find_text = f;
}

void replace_all_command(platform::DialogService& dialogs, platform::SourceEditor& pane,
                         const QString& refusal)
{
    const QString f = dialogs.input_box(QStringLiteral("Find what:"), pane.word_at_caret());
    if (f.isEmpty() || refused(dialogs, f, refusal)) return;
    // The replacement prompt starts with the text being found.
    const QString r = dialogs.input_box(QStringLiteral("Replace with:"), f);
    if (r.isEmpty() || refused(dialogs, r, refusal)) return;
    // The count shown is whatever `replace_all` reports, 0 included.
    const int n = pane.replace_all(f, r);
    dialogs.message_box(QString::number(n) + QStringLiteral(" words replaced."),
                        platform::MsgStyle::information);
}

void comment_command(platform::SourceEditor& pane, char marker)
{
    // The selection is widened to whole lines and replaced inside one update. `end_update` still
    // runs when the selection is empty and nothing is replaced.
    pane.begin_update();
    pane.select_whole_lines();
    const QString s = pane.selected_text();
    if (!s.isEmpty())
        pane.set_selected_text(platform::latin1(toggle_comment(platform::latin1_bytes(s), marker)));
    pane.end_update();
}

shell::Result<SourceFileRead> source_file_from(platform::FileRead r, const QString& path,
                                               bool marks)
{
    const std::string name = shell::byte_path(path);
    shell::Result<platform::FileRead> read =
        shell::read_outcome(std::move(r), name, shell::source_bound);
    // A failed read keeps its message, style and kind unchanged.
    if (!read) return shell::Result<SourceFileRead>::fail(read.message, read.style, read.kind);
    const std::string& bytes = read.value->bytes;
    // The bound is the text's as the user sees it: the marks line the pane takes off,
    // and the line ends it makes CR LF, count nothing more.
    const std::string_view text = marks ? platform::split_marks_line(bytes).text : bytes;
    // The byte count passed is the whole file's, marks line included, while the text checked has
    // that line taken off.
    if (const std::optional<std::string> over = platform::over_source_bound(
            name, text, static_cast<std::int64_t>(bytes.size()), "opened"))
        return shell::Result<SourceFileRead>::fail(*over, platform::MsgStyle::error, read.kind);
    // `fromRawData` does not copy, so `data` points into `bytes` and is only used before this
    // function returns.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    // The line ends are made CR LF in the pane only: opening never writes the file.
    return shell::Result<SourceFileRead>::ok(
        SourceFileRead{QByteArray::fromStdString(text::crlf_line_ends(bytes)),
                       stamp_of(data, read.value->modified_ms()), std::move(read.value->file)});
}

}   // namespace editor
