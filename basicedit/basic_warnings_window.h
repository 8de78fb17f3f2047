#pragma once

#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace basicedit {

class BasicLineTarget;

// The compiler-warnings viewer: the warnings of the last compilation in a small
// always-on-top window; Focus Line takes the BASIC editor to the line a warning names.
class BasicWarningsWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::warnings_viewer;

    BasicWarningsWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                        BasicLineTarget& editor, QWidget* parent);

    // Opens the viewer on a warnings text (lines joined by CR LF).
    void show_warnings(const QString& text);
    // The caret's line selected; a warning line takes the BASIC editor to its line,
    // while that window is open.
    void focus_line();
    void copy_text();
    void print_text();

    QPlainTextEdit* text_box() const { return m_text; }
    QMenu* popup_menu() const { return m_menu; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    // Prints a title and a text (the print dialog, then the printer); tests replace it.
    std::function<void(const QString& title, const QString& text)> print;
    // Opens the pop-up menu at a place on the screen; tests replace it.
    std::function<void(const QPoint& global)> open_menu;

protected:
    void on_unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void right_button_down(int y);

    BasicLineTarget& m_editor;
    QPlainTextEdit* m_text = nullptr;
    QMenu* m_menu = nullptr;   // a pop-up: on no menu bar
    shell::NamedActions m_named{nullptr};
    bool m_give_focus_back = false;   // set by a right-button release, used once
};

}   // namespace basicedit
