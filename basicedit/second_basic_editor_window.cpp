// The second BASIC editor window.
#include "basicedit/second_basic_editor_window.h"
#include "basicedit/basicedit_command_ids.h"

#include "basic/keyword_table.h"
#include "platform/file_names.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/options.h"
#include "shell/run/pacer.h"
#include "shell/windows/twips.h"

#include <QMenu>

namespace basicedit {

// The Definition command with Ctrl+D is added to the Edit menu after the shared edit commands, and
// connect_editor runs only once both menus exist.
SecondBasicEditorWindow::SecondBasicEditorWindow(shell::AppContext& ctx,
                                                 shell::WindowRegistry& windows,
                                                 editor::EditorShell& shell,
                                                 const basic::KeywordTable& keywords,
                                                 QWidget* parent)
    : BasicSourceWindow(ctx, windows, form_number, shell, parent), m_keywords(keywords)
{
    build_file_menu();
    QMenu* edit = m_named.add_menu(cmd::menu2, QStringLiteral("&Edit"));
    build_edit_commands(edit);
    edit->addSeparator();
    m_named.add_command(edit, cmd::menudefinition, QStringLiteral("&Definition"),
                        QKeySequence(Qt::CTRL | Qt::Key_D), [this] { definition(); });
    connect_editor();
    using shell::twips_per_pixel;
    // The minimum size is 5000 by 6000 twips and the first size is 6375 by 6795 twips, each
    // divided by twips_per_pixel.
    setMinimumSize(5000 / twips_per_pixel, 6000 / twips_per_pixel);
    resize(6375 / twips_per_pixel, 6795 / twips_per_pixel);
    keep_size(shell::KeptSize::frame);
}

void SecondBasicEditorWindow::on_load()
{
    // The window is shown and the pacer given a turn before the editor is set up with the compiler
    // window's keyword table and an empty file.
    show();
    m_ctx.pacer.yield();
    set_up_editor(
        [this](const basic::KeywordSink& sink) { basic::resend_basic_keywords(m_keywords, sink); });
    set_file({});
    m_source->set_marks_column_mode(platform::MarksColumn::none);   // no bookmarks or breakpoints
    // The editor focuses on mouse move only when the stored value is 1, which is also the default
    // when nothing is stored.
    m_source->set_focus_with_mousemove(
        m_ctx.settings.get_setting_long("Focus With MouseMove - Compiler", 1) == 1);
    // The "Last Path 2" setting falls back to the options' last path. A non-empty folder is given
    // a trailing "/".
    m_folder = shell::qt_path(
        m_ctx.settings.get_setting("Last Path 2", shell::byte_path(m_ctx.options.last_path)));
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/'))) m_folder += QLatin1Char('/');
}

// The folder is kept for this window's file dialogs and stored, so the next on_load starts there.
void SecondBasicEditorWindow::remember_folder(const QString& folder)
{
    m_folder = folder;
    m_ctx.settings.save_setting("Last Path 2", shell::byte_path(folder));
}

void SecondBasicEditorWindow::clear_marks()
{
    m_source->clear_line_marks();
}

void SecondBasicEditorWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    const QWidget* c = centralWidget();
    // The source widget fills the central widget, 4 pixels shorter, and its height is clamped at 0
    // for a very small window.
    m_source->setGeometry(0, 0, c->width(), std::max(0, c->height() - 4));
}

void SecondBasicEditorWindow::show_include_file(const QString& path, int error_line)
{
    // The window is opened even when the path is empty or the user cancels, in which case only the
    // loading is skipped.
    open_window();
    m_ctx.pacer.yield();
    if (path.isEmpty()) return;
    if (!may_discard_edits()) return;
    // The folder is remembered before loading, so it changes even when load_path fails.
    remember_folder(platform::folder_of(path));
    if (!load_path(path)) return;
    // An error_line of 0 means there is no error line: nothing is marked and the caret is not
    // moved.
    if (error_line != 0) {
        m_source->mark_line(error_line);
        m_source->goto_line(error_line);
    }
}

void SecondBasicEditorWindow::definition()
{
    const QString word = m_source->word_at_caret();
    if (word.isEmpty()) return;
    // For the word x, the four searches run in turn for "x:", "Symbol x", "Const x" and "Dim x".
    for (const QString& t : {word + QLatin1Char(':'), QStringLiteral("Symbol ") + word,
                             QStringLiteral("Const ") + word, QStringLiteral("Dim ") + word})
        m_source->find_next(t);
}

}   // namespace basicedit
