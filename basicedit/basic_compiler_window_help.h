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

// What the BASIC compiler window's help panel does beyond the shared one: the
// choices and notes after a typed keyword, and the reference manual assistant
// that follows the word at the caret.
class CompilerHelpPanel : public QObject {
    Q_OBJECT
public:
    CompilerHelpPanel(BasicCompilerWindow& w, shell::AppContext& ctx,
                      const SourceExplorerPane& explorer);

    // The help viewer's keyword lookup; by default the one the viewer joined.
    std::function<void(const QString& keyword)> focuskeyword;

    void hide();
    void keyword_typed(const QString& word);
    void assistant_focus(const QString& keyword);
    void assistant_focus_word();

    bool shown() const;
    HelpMode mode() const;
    int colour_mode() const;
    editor::HelpPanelWidget* panel() const;

private:
    BasicCompilerWindow& m_w;
    shell::AppContext& m_ctx;
    const SourceExplorerPane& m_explorer;
};

}   // namespace basicedit
