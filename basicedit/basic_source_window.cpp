// The source pane and the menus both BASIC editor windows share.
#include "basicedit/basic_source_window.h"
#include "basicedit/basicedit_command_ids.h"

#include "basicedit/basic_source_rules.h"
#include "editor/source_file_window_settings.h"
#include "platform/latin1.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"

#include <QCursor>
#include <QMenu>

namespace basicedit {

BasicSourceWindow::BasicSourceWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                     shell::Form form, editor::EditorShell& shell, QWidget* parent)
    : SourceFileWindow(ctx, windows, form, basic_source_kind, shell, parent)
{
    // Only the background takes the theme; the editor keeps its settings' colours.
    set_theme_table({{{this}, look::ThemeColor::back, std::nullopt}});
}

void BasicSourceWindow::set_up_editor(
    const std::function<void(const basic::KeywordSink&)>& keywords)
{
    // The order of steps matters. The settings are applied first, then the editor is cleared, set
    // to BASIC colouring and finished. Only after that are the keywords fed in one by one as
    // Latin-1 QStrings. A second clear_editor then leaves the pane empty before it takes the
    // focus.
    editor::apply_editor_settings_c(m_ctx.settings, *m_source);
    m_source->clear_editor();
    m_source->set_syntax_language(platform::SyntaxLanguage::basic);
    m_source->finish_setup();
    keywords(
        [this](const std::string& w) { m_source->keyword_add(QString::fromLatin1(w.c_str())); });
    m_source->clear_editor();
    m_source->setFocus();
}

void BasicSourceWindow::connect_editor()
{
    using platform::SourceEditor;
    connect(m_source, &SourceEditor::new_line, this, [this] {
        // The previous line's Latin-1 bytes decide the start: "ASM:" or its leading TABs. An empty
        // result inserts nothing.
        const std::string start =
            new_line_text(platform::latin1_bytes(m_source->previous_line_text()));
        if (!start.empty()) m_source->insert_text(platform::latin1(start));
    });
    connect(m_source, &SourceEditor::mouse_down, this, [this](int button) {
        // Only button 2 opens the pop-up, at the pointer's current position rather than the
        // click's.
        if (button == 2) menu(cmd::menu2)->popup(QCursor::pos());
    });
}

void BasicSourceWindow::build_file_menu()
{
    SourceFileWindow::build_file_menu(QStringLiteral("&Print"));
}

void BasicSourceWindow::build_edit_commands(QMenu* edit)
{
    add_edit_commands(edit);
    m_named.add_command(edit, cmd::menuformat, QStringLiteral("Format Text"),
                        QKeySequence(Qt::Key_F12), [this] { m_source->format_text(); });
    add_comment_command(edit);
}

}   // namespace basicedit
