// The assembler editor's own parts of the File menu: what its file commands do
// beside the shared ones, Reload, the auto-start source and Print Listing.
#include "asmedit/assembler_editor_window.h"
#include "asmedit/source_commands.h"
#include "platform/file_names.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"

#include <QFileInfo>

namespace asmedit {
bool AssemblerEditorWindow::name_source()
{
    if (untitled()) save_source_as();
    return !untitled();
}

QString AssemblerEditorWindow::base_name() const
{
    return shell::qt_path(assembler::output_base_name(shell::byte_path(file_name())));
}

bool AssemblerEditorWindow::before_file_command()
{
    // An assembly yields: the file commands wait for it to end.
    if (m_assembling) return false;
    hpanel_hide();
    return true;
}

bool AssemblerEditorWindow::accept_source_path(const QString& path)
{
    if (!refused_source_extension(platform::latin1_bytes(path))) return true;
    notice(QStringLiteral("This extension is not allowed for assembler source files."));
    return false;
}

void AssemblerEditorWindow::clear_marks()
{
    clear_error_marks();
    m_listing->clear_editor();
    m_source->remove_all_bookmarks();
    m_source->remove_all_breakpoints();
}

void AssemblerEditorWindow::file_changed()
{
    m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(m_file.path()));
}

void AssemblerEditorWindow::reload_source()
{
    if (untitled()) {
        reload_as({});
        return;
    }
    // The window's own file again, whatever stands at its name now: one that cannot be
    // read leaves the text, no longer the file's, and the next Save asks.
    if (m_assembling || !may_discard_edits()) return;
    reload_path(file_path());
}

void AssemblerEditorWindow::reload_as(const QString& path)
{
    if (m_assembling) return;
    if (!may_discard_edits()) return;
    // Only now: after Cancel the window keeps its file, and the setting names it still.
    if (!path.isEmpty()) m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(path));
    autostartload();
}

void AssemblerEditorWindow::show_source_from_setting(const QString& path)
{
    if (!is_loaded()) {
        // A closed window has nothing unsaved; its load reopens the source when the
        // auto-start option is on.
        if (!path.isEmpty())
            m_ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(path));
        open_window();
        if (platform::leading_number(m_ctx.settings.get_setting("Auto Start Asm", "1")) == 1)
            return;
    }
    reload_as(path);
}

void AssemblerEditorWindow::take_compiled_source(const QString& path,
                                                 const platform::ReachedFolder& at,
                                                 const platform::HeldFile& written,
                                                 shell::AnswerToken answers)
{
    if (!is_loaded() || m_assembling) return;
    const std::string name = shell::byte_path(platform::name_of(path));
    const std::optional<platform::WalkEnd> entry = at.entry(name);
    if (!entry || holds(*entry)) return;
    // Asked once in a command: edits that gave way to it go without a second question;
    // edits typed since stay, with the window's own file.
    switch (gave_way(answers)) {
    case editor::WindowFile::Answer::unchanged: break;
    case editor::WindowFile::Answer::changed: return;
    case editor::WindowFile::Answer::not_asked:
        if (!may_discard_edits()) return;
        break;
    }
    // A switch that fails leaves the window's own file, and its record, as they were.
    if (!take_file(at, name, written, path, false, Reading::another_file)) return;
    remember_folder(platform::folder_of(path));
    file_changed();
}

void AssemblerEditorWindow::autostartload()
{
    const QString path = shell::qt_path(m_ctx.settings.get_setting("Auto Start Asm File", ""));
    if (path.isEmpty()) return;
    if (QFileInfo(path).isFile()) {
        remember_folder(platform::folder_of(path));
        reload_path(path);
    } else {
        clear_source();
        file_changed();
    }
}

void AssemblerEditorWindow::print_listing()
{
    print_pane(
        m_listing->is_empty(), [this] { return m_listing->editor_text(); },
        shell::qt_path(listing_title(shell::byte_path(file_name()))),
        QStringLiteral("The listing viewer is empty."));
}

}   // namespace asmedit
