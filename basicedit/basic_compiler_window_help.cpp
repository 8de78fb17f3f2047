// The keyword choices and the reference manual assistant of the BASIC compiler window.
#include "basicedit/basic_compiler_window_help.h"

#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_compiler_window_explorer.h"
#include "platform/latin1.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"

namespace basicedit {

CompilerHelpPanel::CompilerHelpPanel(BasicCompilerWindow& w, shell::AppContext& ctx,
                                     const SourceExplorerPane& explorer)
    : m_w(w), m_ctx(ctx), m_explorer(explorer)
{
    // The help viewer joins later: its lookup is found when it is used.
    focuskeyword = [&ctx](const QString& keyword) {
        if (ctx.services.focuskeyword) ctx.services.focuskeyword(keyword);
    };
    platform::SourceEditor* ed = w.editor();
    connect(ed, &platform::SourceEditor::keyword_typed, this, &CompilerHelpPanel::keyword_typed);
    // Every key other than Backspace, and every left click (button 1), sends the word at the caret
    // to the assistant. The key's second argument and the click's position are ignored.
    connect(ed, &platform::SourceEditor::key_down, this, [this](int key, int) {
        if (key != Qt::Key_Backspace) assistant_focus_word();
    });
    connect(ed, &platform::SourceEditor::mouse_up, this, [this](int button, int, int, int) {
        if (button == 1) assistant_focus_word();
    });
}

bool CompilerHelpPanel::shown() const
{
    return m_w.hpanel_visible();
}

HelpMode CompilerHelpPanel::mode() const
{
    return m_w.hpanel_kind();
}

int CompilerHelpPanel::colour_mode() const
{
    return static_cast<int>(m_w.hpanel_colour_mode());
}

editor::HelpPanelWidget* CompilerHelpPanel::panel() const
{
    return m_w.help_panel();
}

void CompilerHelpPanel::hide()
{
    m_w.hpanel_hide();
}

void CompilerHelpPanel::keyword_typed(const QString& word)
{
    // The assistant sees every typed word, even "@", which gets no panel fill. For other words,
    // help_keyword_fill decides from the word's Latin-1 bytes, the panel's enabled state and the
    // explorer's current lists. An empty result leaves the panel as it is.
    assistant_focus(word);
    if (word == QStringLiteral("@")) return;
    const std::optional<HelpPanelFill> fill =
        help_keyword_fill(platform::latin1_bytes(word), m_w.hpanel_enabled(), m_explorer.lists());
    if (fill) m_w.hpanel_show(*fill);
}

void CompilerHelpPanel::assistant_focus(const QString& keyword)
{
    // Both the Assistant option and a set lookup are needed; with either missing, the keyword is
    // dropped.
    if (m_w.compiler_options().assistant && focuskeyword) focuskeyword(keyword);
}

void CompilerHelpPanel::assistant_focus_word()
{
    // assistant_keyword works on the Latin-1 bytes of the word at the caret, and its result is
    // turned back into a QString for the lookup.
    assistant_focus(
        platform::latin1(assistant_keyword(platform::latin1_bytes(m_w.editor()->word_at_caret()))));
}

}   // namespace basicedit
