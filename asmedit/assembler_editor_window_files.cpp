// The File menu and the search and comment commands of the assembler editor.
#include "asmedit/assembler_editor_window.h"
#include "asmedit/source_pane_commands.h"
#include "asmedit/source_commands.h"
#include "asmedit/source_save.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/print_text_dialog.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "platform/unsaved_work.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"
#include "shell/options.h"

#include <QDir>
#include <QFileInfo>

namespace asmedit {
namespace {

QString folder_of(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}
std::string bytes_of(const QString& t)
{
    return t.toLatin1().toStdString();
}

}   // namespace

void AssemblerEditorWindow::set_file(const QString& path)
{
    m_file.path = path;
    setWindowTitle(platform::latin1(caption_prefix) + m_file.name());
}

bool AssemblerEditorWindow::name_source()
{
    if (untitled()) save_source_as();
    return !untitled();
}

QString AssemblerEditorWindow::base_name() const
{
    return shell::qt_path(assembler::output_base_name(shell::byte_path(file_name())));
}

bool AssemblerEditorWindow::may_discard_edits()
{
    return platform::may_drop_unsaved(
        m_ctx.dialogs, m_source->modified(),
        QStringLiteral("Assembler source has been modified.\r\nDo you want to save it?"),
        [this] { return save_source(); });
}

void AssemblerEditorWindow::clear_panes()
{
    m_listing->clear_editor();
    m_source->clear_editor();
    m_source->remove_all_bookmarks();
    m_source->remove_all_breakpoints();
}

void AssemblerEditorWindow::show_source_file(const QString& path, const QByteArray& bytes)
{
    set_file(path);
    clear_error_marks();
    clear_panes();
    m_source->load_file_bytes(bytes, m_save_marks == 1);
    apply_marks_options();   // also drops the marks of a disabled kind the file brought
}

bool AssemblerEditorWindow::write_source(const QString& path)
{
    return write_pane_file(m_ctx.dialogs, *m_source, path, m_save_marks == 1);
}

void AssemblerEditorWindow::new_source()
{
    if (m_assembling) return;
    hpanel_hide();
    if (!may_discard_edits()) return;
    clear_error_marks();
    set_file({});
    clear_panes();
    m_ctx.settings.save_setting("Auto Start Asm File", "");
}

void AssemblerEditorWindow::open_source()
{
    if (m_assembling) return;
    hpanel_hide();
    if (!may_discard_edits()) return;
    const platform::FileChoice c =
        m_ctx.dialogs.open_file(QStringLiteral("Open Assembler Source File"),
                                m_ctx.options.last_path, source_file_filter(), 1);
    if (c.path.isEmpty()) return;
    if (refused_source_extension(bytes_of(c.path))) {
        notice(QStringLiteral("This extension is not allowed for assembler source files."));
        return;
    }
    m_ctx.options.last_path = folder_of(c.path);
    m_ctx.settings.save_setting("Last Path", shell::byte_path(m_ctx.options.last_path));
    // A file that cannot be read leaves the window as it was, lest a later Save
    // write the empty text over that file.
    const std::optional<QByteArray> bytes = read_source_file(m_ctx.dialogs, c.path);
    if (!bytes) return;
    show_source_file(c.path, *bytes);
    m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(c.path));
}

void AssemblerEditorWindow::reload_source()
{
    if (m_assembling) return;
    if (!may_discard_edits()) return;
    autostartload();
}

void AssemblerEditorWindow::show_source_from_setting()
{
    if (!is_loaded()) {
        open_window();   // its load reopens the source when the auto-start option is on
        if (platform::leading_number(m_ctx.settings.get_setting("Auto Start Asm", "1")) == 1)
            return;
    }
    reload_source();
}

void AssemblerEditorWindow::autostartload()
{
    const QString path = shell::qt_path(m_ctx.settings.get_setting("Auto Start Asm File", ""));
    if (path.isEmpty()) return;
    if (QFileInfo(path).isFile()) {
        m_ctx.options.last_path = folder_of(path);
        m_ctx.settings.save_setting("Last Path", shell::byte_path(m_ctx.options.last_path));
        if (const std::optional<QByteArray> bytes = read_source_file(m_ctx.dialogs, path))
            show_source_file(path, *bytes);
    } else {
        clear_error_marks();
        set_file({});
        clear_panes();
        m_ctx.settings.save_setting("Auto Start Asm File", "");
    }
}

bool AssemblerEditorWindow::save_source()
{
    if (m_assembling) return false;
    hpanel_hide();
    if (untitled()) return save_source_as();
    clear_error_marks();
    if (!write_source(m_file.path)) return false;
    m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(m_file.path));
    return true;
}

bool AssemblerEditorWindow::save_source_as()
{
    if (m_assembling) return false;
    hpanel_hide();
    const QString path = ask_source_save_path(m_ctx);
    if (path.isEmpty()) return false;
    clear_error_marks();
    if (!write_source(path)) return false;
    set_file(path);
    const QString saved =
        QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral(" saved.");
    if (m_ctx.options.opt_confirmations)
        m_ctx.dialogs.message_box(saved, platform::MsgStyle::plain);
    else popup(saved);
    m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(path));
    return true;
}

namespace {
const QString foreign_text_refusal = QStringLiteral(
    "Only Latin-1 characters can be searched for or replaced in an assembler source.");
}   // namespace

void AssemblerEditorWindow::find()
{
    find_command(m_ctx.dialogs, *m_source, m_last_find_text, foreign_text_refusal);
}

void AssemblerEditorWindow::find_next()
{
    m_source->find_next(m_last_find_text);
}

void AssemblerEditorWindow::replace_all()
{
    replace_all_command(m_ctx.dialogs, *m_source, foreign_text_refusal);
}

void AssemblerEditorWindow::comment_uncomment()
{
    comment_command(*m_source, ';');
}

void AssemblerEditorWindow::print_source()
{
    print_pane(m_source, file_name(), QStringLiteral("The source editor is empty."));
}

void AssemblerEditorWindow::print_listing()
{
    print_pane(m_listing, shell::qt_path(listing_title(shell::byte_path(file_name()))),
               QStringLiteral("The listing viewer is empty."));
}

void AssemblerEditorWindow::print_pane(platform::SourceEditor* pane, const QString& title,
                                       const QString& empty_text)
{
    if (untitled()) {
        notice(QStringLiteral("Please save the file first."));
        return;
    }
    if (pane->is_empty()) {
        notice(empty_text);
        return;
    }
    const QString text = pane->editor_text();
    if (print_text) print_text(title, text);
    else platform::print_text_with_dialog(this, m_ctx.settings, title, text);
}

}   // namespace asmedit
