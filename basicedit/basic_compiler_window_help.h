#pragma once

#include "basicedit/keyword_assist.h"

#include <QObject>
#include <QString>
#include <functional>

namespace editor {
class HelpPanelWidget;
}   // namespace editor
namespace shell {
struct AppContext;
}   // namespace shell

namespace basicedit {

class BasicCompilerWindow;
class SourceExplorerPane;

// The BASIC compiler window's help panel over the right edge of its editor
// (choices after a typed keyword, notes, the bookmark and breakpoint list) and the
// reference manual assistant that follows the word at the caret.
class CompilerHelpPanel : public QObject {
    Q_OBJECT
public:
    CompilerHelpPanel(BasicCompilerWindow& w, shell::AppContext& ctx,
                      const SourceExplorerPane& explorer);

    // The help viewer's keyword lookup; empty while the viewer is not joined.
    std::function<void(const QString& keyword)> focuskeyword;

    void show_fill(const HelpPanelFill& fill);
    void hide();
    void click(int line);
    void wheel(int rotation);
    void keyword_typed(const QString& word);
    void navigate(int button);
    void toggle_show_help_panel();
    void assistant_focus(const QString& keyword);
    void assistant_focus_word();

    bool shown() const { return m_shown; }
    HelpMode mode() const { return m_mode; }
    int colour_mode() const;
    editor::HelpPanelWidget* panel() const { return m_panel; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void lay_out();

    BasicCompilerWindow& m_w;
    shell::AppContext& m_ctx;
    const SourceExplorerPane& m_explorer;
    editor::HelpPanelWidget* m_panel;
    HelpMode m_mode = HelpMode::note;
    bool m_shown = false;
};

}   // namespace basicedit
