// The source file, its commands, autosave and the options every editor window shares.
#include "editor/source_file_window.h"
#include "editor/editor_command_ids.h"
#include "editor/editor_shell.h"

#include "editor/source_pane_commands.h"
#include "editor/source_save.h"
#include "editor/source_text_rules.h"
#include "editor/window_save.h"
#include "platform/dialog_service.h"
#include "platform/file_identity.h"
#include "platform/file_read.h"
#include "platform/file_names.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "shell/windows/print_command.h"
#include "platform/safe_file.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "platform/unsaved_work.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/output_plan.h"
#include "shell/files/file_questions.h"
#include "shell/options.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

namespace editor {

SourceFileWindow::SourceFileWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                   shell::Form form, const SourceFileKind& kind, EditorShell& shell,
                                   QWidget* parent)
    : ToolWindowOf(ctx, windows, form, parent), m_shell(shell), m_kind(kind)
{
    set_file({});
    auto* central = new QWidget(this);
    setCentralWidget(central);
    m_source = new platform::SourceEditor(central);
    take_wheel_of(m_source->viewport());
    connect(m_source, &platform::SourceEditor::line_numbers_click, this,
            [this](int button, int line) {
                if (button == 1) m_source->select_line(line);
                else if (button == 2) m_source->caret_to_line_start(line);
            });
    // Said as Find says it, once the paste or the drop has ended: a box inside a drop
    // would hold up the program the text was dragged from.
    connect(
        m_source, &platform::SourceEditor::foreign_text_refused, this,
        [this] {
            m_ctx.dialogs.message_box(QString::fromLatin1(m_kind.foreign_paste_refusal),
                                      platform::MsgStyle::error);
        },
        Qt::QueuedConnection);
    m_autosave_timer.setInterval(m_autosave_tick_ms);
    connect(&m_autosave_timer, &QTimer::timeout, this, &SourceFileWindow::autosave_tick);
    build_help_panel();
}

bool SourceFileWindow::untitled() const
{
    return m_kind.untitled_by_name ? m_file.file().untitled() : m_file.path().isEmpty();
}

void SourceFileWindow::set_file(const QString& path)
{
    m_file.rename_to(path);
    setWindowTitle(QString::fromLatin1(m_kind.caption_prefix) + m_file.file().name());
}

void SourceFileWindow::notice(const QString& text)
{
    m_ctx.notice(text, platform::MsgStyle::information, this);
}

// ---- Menus ----

QMenu* SourceFileWindow::build_file_menu(const QString& print_caption,
                                         const std::function<void(QMenu*)>& after_open)
{
    using K = QKeySequence;
    QMenu* file = m_named.add_menu(cmd::menu1, QStringLiteral("&File"));
    m_named.add_command(file, cmd::menunew, QStringLiteral("&New"), K(Qt::CTRL | Qt::Key_N),
                        [this] { new_source(); });
    m_named.add_command(file, cmd::menuopen, QStringLiteral("&Open"), K(Qt::CTRL | Qt::Key_O),
                        [this] { open_source(); });
    if (after_open) after_open(file);
    m_named.add_command(file, cmd::menusave, QStringLiteral("&Save"), K(Qt::CTRL | Qt::Key_S),
                        [this] { save_source(); });
    m_named.add_command(file, cmd::menusaveas, QStringLiteral("Save &As"), {},
                        [this] { save_source_as(); });
    m_named.add_command(file, cmd::menuprint, print_caption, K(Qt::CTRL | Qt::Key_P),
                        [this] { print_source(); });
    return file;
}

void SourceFileWindow::add_edit_commands(QMenu* edit)
{
    using K = QKeySequence;
    add_pane_commands(m_named, edit, m_source);
    m_named.add_command(edit, cmd::menufind, QStringLiteral("&Find"), K(Qt::CTRL | Qt::Key_F),
                        [this] { find(); });
    m_named.add_command(edit, cmd::menufindnext, QStringLiteral("Find &Next"), K(Qt::Key_F3),
                        [this] { find_next(); });
    m_named.add_command(edit, cmd::menureplace, QStringLiteral("R&eplace All"),
                        K(Qt::CTRL | Qt::Key_H), [this] { replace_all(); });
}

void SourceFileWindow::add_comment_command(QMenu* edit)
{
    m_named.add_command(edit, cmd::menucomment, QStringLiteral("Co&mment/Uncomment"), {},
                        [this] { comment_uncomment(); });
}

QAction* SourceFileWindow::add_autosave_command(QMenu* options)
{
    QAction* a = m_named.add_command(options, cmd::menuautosave, QStringLiteral("Auto Save"), {},
                                     [this] { toggle_autosave(); });
    a->setCheckable(true);
    return a;
}

QAction* SourceFileWindow::add_focus_mousemove_command(QMenu* options)
{
    QAction* a = m_named.add_command(options, QString::fromLatin1(m_kind.focus_mousemove_item),
                                     QStringLiteral("Focus With MouseMove"), {},
                                     [this] { toggle_focus_mousemove(); });
    a->setCheckable(true);
    return a;
}

void SourceFileWindow::add_marks_options(QMenu* options, const char* save_caption)
{
    const auto option = [this, options](const char* name, const char* caption, bool& flag,
                                        const char* key, std::optional<MarkKind> kind) {
        m_named
            .add_command(options, QString::fromLatin1(name), QString::fromLatin1(caption), {},
                         [this, &flag, key, kind] {
                             flag = !flag;
                             m_ctx.settings.save_setting_long(key, flag ? 1 : 0);
                             if (flag && kind) restore_file_marks(*kind);
                             apply_marks_options();
                         })
            ->setCheckable(true);
    };
    option(cmd::menuenablebookmarks, "Enable Bookmarks", m_bookmarks_enabled,
           m_kind.marks.bookmarks, MarkKind::bookmarks);
    option(cmd::menuenablebreakpoints, "Enable Breakpoints", m_breakpoints_enabled,
           m_kind.marks.breakpoints, MarkKind::breakpoints);
    option(cmd::menusavemarks, save_caption, m_save_marks, m_kind.marks.save_marks, std::nullopt);
}

// ---- Files ----

QString SourceFileWindow::dialog_folder() const
{
    return m_ctx.options.last_path;
}

void SourceFileWindow::remember_folder(const QString& folder)
{
    shell::remember_last_path(m_ctx, folder);
}

QString SourceFileWindow::window_name() const
{
    QString name = QString::fromLatin1(m_kind.caption_prefix);
    if (name.endsWith(QStringLiteral(" - "))) name.chop(3);
    return name;
}

platform::SourceMarks SourceFileWindow::pane_marks() const
{
    using platform::SourceEditor;
    return {m_source->marker_lines(SourceEditor::bookmark),
            m_source->marker_lines(SourceEditor::breakpoint)};
}

platform::SourceMarks SourceFileWindow::file_marks() const
{
    // A kind switched off is not on the pane: the file keeps its marks as they were.
    platform::SourceMarks m = pane_marks();
    if (!m_bookmarks_enabled) m.bookmarks = m_file.marks().bookmarks;
    if (!m_breakpoints_enabled) m.breakpoints = m_file.marks().breakpoints;
    return m;
}

bool SourceFileWindow::modified() const
{
    return m_source->modified() || m_file.differing()
           || (marks_in_file() && file_marks() != m_file.marks());
}

QString SourceFileWindow::named_file(const QString& path) const
{
    return QStringLiteral("\r\n\r\n") + window_name() + QStringLiteral(": ")
           + (path.isEmpty() ? QStringLiteral("UNTITLED") : QDir::toNativeSeparators(path));
}

bool SourceFileWindow::may_discard_edits()
{
    return platform::may_drop_unsaved(m_ctx.dialogs, modified(),
                                      QString::fromLatin1(m_kind.modified_question)
                                          + named_file(untitled() ? QString() : m_file.path()),
                                      [this] { return save_source(); });
}

bool SourceFileWindow::query_close()
{
    const std::uint64_t round = m_windows.close_round();
    if (round != 0 && round == m_agreed_round && m_source->editor_bytes() == m_agreed_text
        && pane_marks() == m_agreed_marks)
        return true;
    if (!may_discard_edits()) return false;
    m_agreed_round = round;
    m_agreed_text = m_source->editor_bytes();
    m_agreed_marks = pane_marks();
    return true;
}

void SourceFileWindow::show_read(const SourceFileRead& file, const QString& path,
                                 std::optional<platform::FileIdentity> identity)
{
    clear_marks();
    m_source->clear_editor();
    m_source->load_file_bytes(file.text, marks_in_file());
    // The marks before the window takes off a kind switched off.
    m_file.read(path, file.stamp, read_identity(std::move(identity), file.file), pane_marks());
    set_file(path);
    file_loaded();
}

void SourceFileWindow::tell_unread(const shell::Result<SourceFileRead>& file, const QString& path,
                                   Unread why)
{
    // The text stays as it was, edited or not, and so does the record of the file it
    // came from: a later save asks before writing over the file now there. Only a file
    // known to be another is surely not the text's; a read that failed cannot tell.
    if (!m_file.read_failed() && why == Unread::replaced) return;
    m_ctx.dialogs.message_box(
        QString::fromStdString(file.message)
            + (why == Unread::replaced
                   ? QStringLiteral("\r\nThe window keeps its earlier text, which is no "
                                    "longer the file's.")
                   : QStringLiteral("\r\nThe window keeps its earlier text, which may no "
                                    "longer be the file's."))
            + named_file(path),
        file.style);
}

bool SourceFileWindow::load_path(const QString& path, Reading reading)
{
    // A file that cannot be read leaves the window as it was, lest a later Save
    // write the empty text over that file. It is read where one walk reached it, which
    // is where the window knows it stands.
    std::optional<platform::WalkEnd> at;
    const shell::Result<SourceFileRead> file = source_file_from(
        platform::read_regular_file(shell::byte_path(path), platform::source_read_limit, &at), path,
        marks_in_file());
    if (!file) {
        if (reading == Reading::own_file) {
            tell_unread(file, path, Unread::reload);
            return false;
        }
        m_ctx.dialogs.message_box(QString::fromStdString(file.message), file.style);
        return false;
    }
    show_read(*file.value, path, at ? platform::identity_of(*at) : std::nullopt);
    return true;
}

bool SourceFileWindow::take_file(const platform::ReachedFolder& at, const std::string& name,
                                 const platform::HeldFile& written, const QString& path,
                                 bool keep_place, Reading reading)
{
    const platform::SourceEditor::Place place = m_source->place();
    shell::Result<SourceFileRead> file =
        source_file_from(platform::read_written(at, name, written, platform::source_read_limit),
                         path, marks_in_file());
    if (!file) {
        // Another file not read leaves the window's own as it was: only what was not
        // opened is said.
        if (reading == Reading::another_file) {
            m_ctx.dialogs.message_box(QString::fromStdString(file.message), file.style);
        } else {
            // The command wrote over the file the text came from: whatever stands there
            // now, unread or gone, the text is no longer its.
            tell_unread(file, path, Unread::replaced);
            m_file.replaced_unread();
        }
        return false;
    }
    // What was read is the command's file: the window records it so.
    file.value->file = written.id();
    const std::optional<platform::WalkEnd> entry = at.entry(name);
    show_read(*file.value, path, entry ? platform::identity_of(*entry) : std::nullopt);
    if (keep_place) m_source->return_to(place);
    return true;
}

bool SourceFileWindow::holds(const platform::WalkEnd& output) const
{
    return !untitled() && platform::output_replaces(output, shell::byte_path(m_file.path()));
}

WindowFile::Answer SourceFileWindow::gave_way(shell::AnswerToken token) const
{
    return m_file.answer(token, m_source->editor_bytes(), pane_marks());
}

bool SourceFileWindow::reload_path(const QString& path)
{
    // The same file read again: the user stays where they were looking.
    const bool again =
        !untitled() && platform::same_file(shell::byte_path(m_file.path()), shell::byte_path(path));
    const platform::SourceEditor::Place place = m_source->place();
    if (!load_path(path, again ? Reading::own_file : Reading::another_file)) return false;
    if (again) m_source->return_to(place);
    return true;
}

SourceFileWindow::WriteEnd SourceFileWindow::write_file(const QString& path,
                                                        platform::ReachedFolder* reached)
{
    const SaveFirst first = before_saving(m_file, path);
    if (!first.question.isEmpty()
        && m_ctx.dialogs.ask_keeping_by_default(first.question + named_file(path),
                                                platform::MsgStyle::yes_no_cancel)
               != platform::Answer::yes)
        return WriteEnd::failed;
    before_write();
    const platform::SourceMarks marks = file_marks();
    const QByteArray bytes =
        marks_in_file() ? m_source->file_bytes_with(marks) : m_source->editor_bytes();
    std::string why;
    platform::WrittenFile written;
    const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!(first.way
              ? platform::write_file_safely(shell::byte_path(path), content, &why, &written,
                                            *first.way, first.agreed)
              : platform::write_file_safely(shell::byte_path(path), content, &why, &written))) {
        // The old file is still there, whole, and the edits stay unsaved.
        const QString text = QStringLiteral("Can not write the file ")
                             + QDir::toNativeSeparators(path) + QStringLiteral(".\r\n")
                             + shell::qt_path(why);
        if (!platform::may_not_replace(shell::byte_path(path))) {
            m_ctx.dialogs.message_box(text + named_file(path), platform::MsgStyle::error);
            return WriteEnd::failed;
        }
        return m_ctx.dialogs.message_box(
                   text + QStringLiteral("\r\n\r\nSave it under another name?") + named_file(path),
                   platform::MsgStyle::question)
                       == platform::Answer::yes
                   ? WriteEnd::another_name
                   : WriteEnd::failed;
    }
    // The record is what this window wrote, never a second read of the file, which
    // would take another program's write in between for its own.
    m_source->mark_saved();
    m_file.wrote(
        stamp_of(bytes, written.modified_ms),
        read_identity(platform::identity_of(written.at.end()), written.file.id(), written.mode),
        marks_in_file() ? marks : platform::SourceMarks{});
    // The folder goes to the command that asked for the save, which holds it only while
    // it runs; the window keeps nothing open (that would keep the medium from being
    // unmounted).
    if (reached) *reached = std::move(written.at);
    return WriteEnd::written;
}

bool SourceFileWindow::write_source(const QString& path, platform::ReachedFolder* reached)
{
    switch (write_file(path, reached)) {
    case WriteEnd::written: return true;
    case WriteEnd::another_name: return save_source_as(reached);
    case WriteEnd::failed: break;
    }
    return false;
}

void SourceFileWindow::clear_source()
{
    clear_marks();
    m_source->clear_editor();
    m_file.clear();
    set_file({});
}

void SourceFileWindow::new_source()
{
    if (!before_file_command()) return;
    if (!may_discard_edits()) return;
    clear_source();
    file_changed();
}

void SourceFileWindow::open_source()
{
    if (!before_file_command()) return;
    if (!may_discard_edits()) return;
    const platform::FileChoice c =
        m_ctx.dialogs.open_file(QString::fromLatin1(m_kind.open_title), dialog_folder(),
                                QString::fromLatin1(m_kind.file_filter), 1);
    if (c.path.isEmpty()) return;
    if (!accept_source_path(c.path)) return;
    remember_folder(platform::folder_of(c.path));
    if (load_path(c.path)) file_changed();
}

bool SourceFileWindow::save_source(platform::ReachedFolder* reached)
{
    if (!before_file_command()) return false;
    if (untitled()) return save_source_as(reached);
    if (!write_source(m_file.path(), reached)) return false;
    file_changed();
    return true;
}

bool SourceFileWindow::save_source_as(platform::ReachedFolder* reached)
{
    if (!before_file_command()) return false;
    const QString path = ask_source_save_path(m_ctx, m_kind, dialog_folder(),
                                              [this](const QString& f) { remember_folder(f); });
    if (path.isEmpty()) return false;
    switch (write_file(path, reached)) {
    case WriteEnd::failed: return false;
    // The Save As that follows names the file it writes, and says so, once.
    case WriteEnd::another_name: return save_source_as(reached);
    case WriteEnd::written: break;
    }
    set_file(path);
    const QString saved =
        QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral(" saved.");
    if (m_ctx.options.opt_confirmations)
        m_ctx.dialogs.message_box(saved, platform::MsgStyle::plain);
    else m_ctx.dialogs.popup(this, saved);
    file_changed();
    return true;
}

void SourceFileWindow::print_source()
{
    print_pane(
        m_source->is_empty(), [this] { return m_source->editor_text(); }, file_name(),
        QString::fromLatin1(m_kind.empty_text));
}

void SourceFileWindow::print_pane(bool empty, const std::function<QString()>& text_of,
                                  const QString& title, const QString& empty_text)
{
    if (untitled()) {
        notice(QStringLiteral("Please save the file first."));
        return;
    }
    if (empty) {
        notice(empty_text);
        return;
    }
    const QString text = text_of();
    if (print_text) print_text(title, text);
    else shell::print_text_with_dialog(m_ctx, this, title, text);
}

// ---- Edit ----

void SourceFileWindow::find()
{
    find_command(m_ctx.dialogs, *m_source, m_last_find_text,
                 QString::fromLatin1(m_kind.foreign_text_refusal));
}

void SourceFileWindow::find_next()
{
    m_source->find_next(m_last_find_text);
}

void SourceFileWindow::replace_all()
{
    replace_all_command(m_ctx.dialogs, *m_source, QString::fromLatin1(m_kind.foreign_text_refusal));
}

void SourceFileWindow::comment_uncomment()
{
    comment_command(*m_source, m_kind.comment_marker);
}

// ---- Autosave ----

void SourceFileWindow::read_autosave_settings()
{
    m_autosave_options = read_autosave_options(m_ctx.settings, m_kind.autosave);
    m_autosave = platform::AutosaveState{};
    m_autosave_nowhere_told = false;
    action(cmd::menuautosave)->setChecked(m_autosave_options.on);
    if (m_autosave_options.on) m_autosave_timer.start(m_autosave_tick_ms);
    else m_autosave_timer.stop();
}

void SourceFileWindow::set_autosave_tick_ms(int ms)
{
    m_autosave_tick_ms = ms;
    if (m_autosave_timer.isActive()) m_autosave_timer.start(ms);
}

void SourceFileWindow::toggle_autosave()
{
    toggle_autosave_options(m_ctx, this, m_kind.autosave, m_autosave_options);
    action(cmd::menuautosave)->setChecked(m_autosave_options.on);
    if (!m_autosave_options.on) {
        m_autosave_timer.stop();
        return;
    }
    m_autosave = platform::AutosaveState{};
    m_autosave_nowhere_told = false;
    m_autosave_timer.start(m_autosave_tick_ms);
}

std::filesystem::path SourceFileWindow::data_autosave_folder() const
{
    // Without a data folder there is no place of the program's own to write to.
    if (m_ctx.data_folder.isEmpty()) return {};
    return std::filesystem::path(shell::byte_path(m_ctx.data_folder)) / "autosave";
}

QString SourceFileWindow::autosave_folder() const
{
    namespace fs = std::filesystem;
    const fs::path source = untitled() ? fs::path() : fs::path(shell::byte_path(m_file.path()));
    std::string folder = platform::autosave_folder(source, data_autosave_folder()).string();
    if (!folder.empty()) folder += '/';
    return shell::qt_path(folder);
}

void SourceFileWindow::autosave_tick()
{
    if (!platform::autosave_tick(m_autosave, m_autosave_options.interval)) return;
    // The text as last read or saved (or a new, empty one) holds no edit: a copy of it
    // saves nothing and would take the place of an older copy holding a crash's edits.
    if (!m_source->modified() && !m_file.differing()) return;
    const QByteArray text = m_source->editor_bytes();
    // A copy never asks (it runs on a timer); a window holding it takes it.
    platform::AutosaveCopy copy;
    shell::OutputSteps steps;
    steps.plan = [] {
        shell::OutputPlan plan;
        plan.command = QStringLiteral("Auto Save");
        return plan;
    };
    steps.run = [&](shell::OutputPlan& plan) -> shell::WrittenFiles {
        copy = platform::write_autosave(
            shell::byte_path(autosave_folder()), data_autosave_folder(),
            platform::autosave_base(shell::byte_path(m_file.file().name()), m_kind.extension),
            m_kind.extension, m_autosave_options.copies,
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
            platform::autosave_mode(untitled() ? std::string() : shell::byte_path(m_file.path())));
        if (copy.end != platform::AutosaveCopy::End::written) return {};
        plan.reached = copy.at;
        return {{shell::qt_path(copy.copy.string()), copy.file}};
    };
    shell::run_output_plan(m_shell, m_ctx.dialogs, steps);
    if (copy.end == platform::AutosaveCopy::End::written) m_autosave_nowhere_told = false;
    if (copy.end != platform::AutosaveCopy::End::nowhere || m_autosave_nowhere_told) return;
    // Told once, until a copy is written again: the same failure at every interval
    // would say nothing new. A pop-up, never a box, whatever "Show Confirmations"
    // says: the tick comes while the user types, and during a run. It waits for
    // another window's such notice rather than cut it short: each is read whole.
    m_autosave_nowhere_told = true;
    QString told = QStringLiteral("Auto Save could not write the copy ")
                   + shell::qt_path(copy.copy.filename().string())
                   + QStringLiteral("; until a copy can be written, only Save keeps the edits.");
    for (const std::string& why : copy.why) told += QStringLiteral("\r\n") + shell::qt_path(why);
    m_ctx.dialogs.popup_in_turn(this, told, platform::NoticeGroup{});
}

// ---- Options ----

void SourceFileWindow::read_focus_mousemove()
{
    m_focus_mousemove = m_ctx.settings.get_setting_long(m_kind.focus_mousemove_key, 1) == 1;
}

void SourceFileWindow::toggle_focus_mousemove()
{
    m_focus_mousemove = !m_focus_mousemove;
    m_ctx.settings.save_setting_long(m_kind.focus_mousemove_key, m_focus_mousemove ? 1 : 0);
    apply_focus_mousemove();
}

void SourceFileWindow::apply_focus_mousemove()
{
    action(QString::fromLatin1(m_kind.focus_mousemove_item))->setChecked(m_focus_mousemove);
    m_source->set_focus_with_mousemove(m_focus_mousemove);
    focus_mousemove_applied(m_focus_mousemove);
}

void SourceFileWindow::read_marks_options()
{
    const platform::SettingsStore& s = m_ctx.settings;
    m_bookmarks_enabled = s.get_setting_long(m_kind.marks.bookmarks, 1) == 1;
    m_breakpoints_enabled = s.get_setting_long(m_kind.marks.breakpoints, 1) == 1;
    m_save_marks = s.get_setting_long(m_kind.marks.save_marks, 1) == 1;
}

void SourceFileWindow::read_help_panel_switch()
{
    // Only a stored 1 is on, as the window's item shows it.
    m_hpanel_enabled = m_ctx.settings.get_setting_long(m_kind.help_panel.on, 1) == 1;
    m_hpanel_colour_mode =
        help_colour_mode(m_ctx.settings.get_setting_long(m_kind.help_panel.colour_mode, 1));
}

void SourceFileWindow::toggle_help_panel(const QString& item)
{
    m_hpanel_enabled = !m_hpanel_enabled;
    m_ctx.settings.save_setting_long(m_kind.help_panel.on, m_hpanel_enabled ? 1 : 0);
    action(item)->setChecked(m_hpanel_enabled);
    hpanel_hide();
    if (!m_hpanel_enabled) return;
    const QString a = m_ctx.dialogs.input_box(
        QStringLiteral(
            "Select Help Panel color mode [1-2].\r\n1 - Original colors\r\n2 - Grey mode"),
        QString::number(static_cast<int>(m_hpanel_colour_mode)));
    const int v = platform::rounded_int(platform::leading_number(platform::latin1_bytes(a)));
    if (v == 1 || v == 2) {
        m_hpanel_colour_mode = help_colour_mode(v);
        m_ctx.settings.save_setting_long(m_kind.help_panel.colour_mode, v);
    } else {
        notice(QStringLiteral("Allowed range 1-2. Mode unchanged..."));
    }
}

// ---- The wheel ----

void SourceFileWindow::take_wheel_of(QWidget* w)
{
    w->installEventFilter(this);
    m_wheel_sources.push_back(w);
}

bool SourceFileWindow::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Wheel
        && std::find(m_wheel_sources.begin(), m_wheel_sources.end(), o) != m_wheel_sources.end())
        return wheel_turned(static_cast<QWheelEvent*>(e));
    return ToolWindowOf::eventFilter(o, e);
}

bool SourceFileWindow::wheel_turned(QWheelEvent* e)
{
    if (m_ctx.settings.get_setting_long("Mouse Wheel Enabled", 1) == 0) return false;
    if (e->angleDelta().y() == 0) return false;
    mouse_wheel(0, e->angleDelta().y(), 0, 0);
    return true;
}

void SourceFileWindow::mouse_wheel(int, int rotation, int, int)
{
    if (rotation < 0) m_source->wheel_scroll_down();
    else m_source->wheel_scroll_up();
}

// ---- A file another command writes ----

QString SourceFileWindow::held_file() const
{
    return untitled() ? QString() : m_file.path();
}

bool SourceFileWindow::may_give_way(const QString& command, const QStringList& outputs,
                                    shell::WriteDoes does, shell::AnswerToken token)
{
    m_file.command_ended(token);
    // Not asked where the command writes nothing: nothing of the window's is lost.
    if (does == shell::WriteDoes::refused) return true;
    const QString held = m_file.path();
    const QString what =
        does == shell::WriteDoes::makes  ? QStringLiteral(" will write a new file at ")
        : does == shell::WriteDoes::adds ? QStringLiteral(" will add to ")
                                         : QStringLiteral(" will write a new file over ");
    const QString question = command + what + QDir::toNativeSeparators(held)
                             + QStringLiteral(
                                 ", which has unsaved edits here.\r\n"
                                 "Do you want to save the edits under another name first?")
                             + named_file(held);
    // Saved where one of the outputs goes (the same file, through a link, another
    // output) they would be written over all the same.
    const auto written_over = [this, &outputs] {
        return std::any_of(outputs.begin(), outputs.end(), [this](const QString& o) {
            return platform::output_replaces(shell::byte_path(o), shell::byte_path(m_file.path()));
        });
    };
    bool saved_over_output = false;
    if (!platform::may_drop_unsaved(m_ctx.dialogs, modified(), question, [&] {
            if (!save_source_as()) return false;
            saved_over_output = written_over();
            return !saved_over_output;
        })) {
        if (saved_over_output)
            m_ctx.dialogs.message_box(
                command + QStringLiteral(" did not run: the edits were saved as ")
                    + QDir::toNativeSeparators(m_file.path())
                    + QStringLiteral(", a file it would write over.") + named_file(m_file.path()),
                platform::MsgStyle::information);
        return false;
    }
    if (modified()) m_file.gave_way(token, m_source->editor_bytes(), pane_marks());
    return true;
}

void SourceFileWindow::take_replaced_file(const platform::ReachedFolder& at,
                                          const std::string& name,
                                          const platform::HeldFile& written,
                                          shell::AnswerToken token)
{
    // Only this command's answer counts, and its output has now come.
    using Answer = WindowFile::Answer;
    const Answer way = gave_way(token);
    m_file.command_ended(token);
    // Its own save since stands at the name: the text is that file's, and the window
    // keeps it, its edits since and its record.
    if (m_file.own_file_at(at, name, written)) return;
    // Nothing unsaved (its edits since the question, if any, were saved), or edits that
    // gave way and are unchanged since: the file is what the window shows now.
    if (!modified() || way == Answer::unchanged) {
        // A file it cannot read leaves the text as it was, unedited or not.
        if (take_file(at, name, written, m_file.path(), true)) file_changed();
        return;
    }
    // The edits stay; the record of the file no longer matches it, so a Save asks
    // before writing over the new file, and closing asks over the edits.
    m_file.changed_elsewhere();
}

}   // namespace editor
