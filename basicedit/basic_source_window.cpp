// The source pane, the File menu and the edit commands of both BASIC editor windows.
#include "basicedit/basic_source_window.h"

#include "asmedit/assembler_editor_window_settings.h"
#include "asmedit/source_commands.h"
#include "asmedit/source_pane_commands.h"
#include "basicedit/basic_source_rules.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/print_text_dialog.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "platform/unsaved_work.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"
#include "shell/options.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWheelEvent>

namespace basicedit {
namespace {

QString folder_of(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}
QString name_of(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
std::string bytes_of(const QString& t)
{
    return t.toLatin1().toStdString();
}

QString source_filter()
{
    return QStringLiteral("Basic BAS files (*.bas);;All files (*.*)");
}

}   // namespace

BasicSourceWindow::BasicSourceWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                     shell::Form form, QWidget* parent)
    : ToolWindowOf(ctx, windows, form, parent)
{
    setWindowTitle(platform::latin1(untitled_caption));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    m_editor = new platform::SourceEditor(central);
    // Only the background takes the theme; the editor keeps its settings' colours.
    set_theme_table({{{this}, look::ThemeColor::back, std::nullopt}});
}

QString BasicSourceWindow::file_name() const
{
    return untitled() ? QString() : name_of(m_path);
}

void BasicSourceWindow::set_file(const QString& path)
{
    m_path = path;
    setWindowTitle(platform::latin1(caption_prefix)
                   + (path.isEmpty() ? QStringLiteral("UNTITLED") : name_of(path)));
}

void BasicSourceWindow::set_up_editor(
    const std::function<void(const basic::KeywordSink&)>& keywords)
{
    asmedit::apply_editor_settings_c(m_ctx.settings, *m_editor);
    m_editor->clear_editor();
    m_editor->set_syntax_language(1);
    m_editor->finish_setup();
    keywords(
        [this](const std::string& w) { m_editor->keyword_add(QString::fromLatin1(w.c_str())); });
    m_editor->clear_editor();
    m_editor->setFocus();
}

void BasicSourceWindow::connect_editor()
{
    using platform::SourceEditor;
    connect(m_editor, &SourceEditor::new_line, this, [this] {
        const std::string start = new_line_text(bytes_of(m_editor->previous_line_text()));
        if (!start.empty()) m_editor->insert_text(QString::fromLatin1(start.c_str()));
    });
    connect(m_editor, &SourceEditor::line_numbers_click, this, [this](int button, int line) {
        if (button == 1) m_editor->select_line(line);
        else if (button == 2) m_editor->caret_to_line_start(line);
    });
    m_editor->viewport()->installEventFilter(this);
    connect(m_editor, &SourceEditor::mouse_down, this, [this](int button) {
        if (button == 2) menu(QStringLiteral("menu2"))->popup(QCursor::pos());
    });
}

bool BasicSourceWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_editor->viewport() && e->type() == QEvent::Wheel)
        return wheel_turned(static_cast<QWheelEvent*>(e));
    return ToolWindowOf::eventFilter(o, e);
}

bool BasicSourceWindow::wheel_turned(QWheelEvent* e)
{
    if (m_ctx.settings.get_setting_long("Mouse Wheel Enabled", 1) == 0) return false;
    if (e->angleDelta().y() == 0) return false;
    mouse_wheel(0, e->angleDelta().y(), 0, 0);
    return true;
}

void BasicSourceWindow::mouse_wheel(int, int rotation, int, int)
{
    if (rotation < 0) m_editor->wheel_scroll_down();
    else m_editor->wheel_scroll_up();
}

void BasicSourceWindow::build_file_menu()
{
    using K = QKeySequence;
    QMenu* file = m_named.add_menu(QStringLiteral("menu1"), QStringLiteral("&File"));
    m_named.add_command(file, QStringLiteral("menunew"), QStringLiteral("&New"),
                        K(Qt::CTRL | Qt::Key_N), [this] { new_source(); });
    m_named.add_command(file, QStringLiteral("menuopen"), QStringLiteral("&Open"),
                        K(Qt::CTRL | Qt::Key_O), [this] { open_source(); });
    m_named.add_command(file, QStringLiteral("menusave"), QStringLiteral("&Save"),
                        K(Qt::CTRL | Qt::Key_S), [this] { save_source(); });
    m_named.add_command(file, QStringLiteral("menusaveas"), QStringLiteral("Save &As"), {},
                        [this] { save_source_as(); });
    m_named.add_command(file, QStringLiteral("menuprint"), QStringLiteral("&Print"),
                        K(Qt::CTRL | Qt::Key_P), [this] { print_source(); });
}

void BasicSourceWindow::build_edit_commands(QMenu* edit)
{
    using K = QKeySequence;
    asmedit::add_pane_commands(m_named, edit, m_editor);
    m_named.add_command(edit, QStringLiteral("menufind"), QStringLiteral("&Find"),
                        K(Qt::CTRL | Qt::Key_F), [this] { find(); });
    m_named.add_command(edit, QStringLiteral("menufindnext"), QStringLiteral("Find &Next"),
                        K(Qt::Key_F3), [this] { find_next(); });
    m_named.add_command(edit, QStringLiteral("menureplace"), QStringLiteral("R&eplace All"),
                        K(Qt::CTRL | Qt::Key_H), [this] { replace_all(); });
    m_named.add_command(edit, QStringLiteral("menuformat"), QStringLiteral("Format Text"),
                        K(Qt::Key_F12), [this] { m_editor->format_text(); });
    m_named.add_command(edit, QStringLiteral("menucomment"), QStringLiteral("Co&mment/Uncomment"),
                        {}, [this] { comment_uncomment(); });
}

void BasicSourceWindow::notice(const QString& text, platform::MsgStyle style)
{
    m_ctx.notice(text, style, this);
}

bool BasicSourceWindow::may_discard_edits()
{
    return platform::may_drop_unsaved(
        m_ctx.dialogs, m_editor->modified(),
        QStringLiteral("Basic source has been modified.\r\nDo you want to save it?"),
        [this] { return save_source(); });
}

bool BasicSourceWindow::load_path(const QString& path)
{
    const std::optional<QByteArray> file = asmedit::read_source_file(m_ctx.dialogs, path);
    if (!file) return false;
    clear_marks();
    m_editor->clear_editor();
    m_editor->load_file_bytes(*file, marks_in_file());
    set_file(path);
    return true;
}

bool BasicSourceWindow::write_source(const QString& path)
{
    // Any failure leaves the old file whole and the edits marked unsaved.
    return asmedit::write_pane_file(m_ctx.dialogs, *m_editor, path, marks_in_file());
}

void BasicSourceWindow::new_source()
{
    before_file_command();
    if (!may_discard_edits()) return;
    clear_marks();
    m_editor->clear_editor();
    set_file({});
    file_changed();
}

void BasicSourceWindow::open_source()
{
    before_file_command();
    if (!may_discard_edits()) return;
    const platform::FileChoice c = m_ctx.dialogs.open_file(QStringLiteral("Open BASIC Source File"),
                                                           dialog_folder(), source_filter(), 1);
    if (c.path.isEmpty()) return;
    remember_folder(folder_of(c.path));
    if (load_path(c.path)) file_changed();
}

bool BasicSourceWindow::save_source()
{
    before_file_command();
    if (untitled()) return save_source_as();
    if (!write_source(m_path)) return false;
    file_changed();
    return true;
}

bool BasicSourceWindow::save_source_as()
{
    before_file_command();
    const platform::FileChoice c = m_ctx.dialogs.save_file(QStringLiteral("Save BASIC Source As"),
                                                           dialog_folder(), source_filter(), 1);
    if (c.path.isEmpty()) return false;
    const QString folder = folder_of(c.path);
    remember_folder(folder);
    const QString path =
        folder
        + platform::latin1(asmedit::save_as_name(bytes_of(name_of(c.path)), basic_extension));
    if (QFileInfo::exists(path)
        && m_ctx.dialogs.message_box(QStringLiteral("Do you want to overwrite existing file ")
                                         + QDir::toNativeSeparators(path) + QLatin1Char('?'),
                                     platform::MsgStyle::question)
               != platform::Answer::yes)
        return false;
    if (!write_source(path)) return false;
    set_file(path);
    const QString saved =
        QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral(" saved.");
    if (m_ctx.options.opt_confirmations)
        m_ctx.dialogs.message_box(saved, platform::MsgStyle::plain);
    else m_ctx.dialogs.popup(this, saved);
    file_changed();
    return true;
}

void BasicSourceWindow::print_source()
{
    if (untitled()) {
        notice(QStringLiteral("Please save the file first."), platform::MsgStyle::information);
        return;
    }
    if (m_editor->is_empty()) {
        notice(QStringLiteral("The editor is empty."), platform::MsgStyle::information);
        return;
    }
    const QString text = m_editor->editor_text();
    if (print_text) print_text(file_name(), text);
    else platform::print_text_with_dialog(this, m_ctx.settings, file_name(), text);
}

namespace {
const QString foreign_text_refusal =
    QStringLiteral("Only Latin-1 characters can be searched for or replaced in a BASIC source.");
}   // namespace

void BasicSourceWindow::find()
{
    asmedit::find_command(m_ctx.dialogs, *m_editor, m_last_find_text, foreign_text_refusal);
}

void BasicSourceWindow::find_next()
{
    m_editor->find_next(m_last_find_text);
}

void BasicSourceWindow::replace_all()
{
    asmedit::replace_all_command(m_ctx.dialogs, *m_editor, foreign_text_refusal);
}

void BasicSourceWindow::comment_uncomment()
{
    asmedit::comment_command(*m_editor, '\'');
}

}   // namespace basicedit
