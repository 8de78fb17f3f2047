#pragma once

#include "basic/keyword_table.h"
#include "basicedit/basic_options.h"
#include "basicedit/basicedit_command_ids.h"
#include "basicedit/basic_source_window.h"

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QTableWidget;

namespace basicedit {

class BasicCompileCommands;
class CompilerHelpPanel;
class SecondBasicEditorWindow;
class SourceExplorerPane;

// What the mouse wheel scrolls: the part the mouse last moved over or focused.
enum class WheelTarget { editor, explorer, help_panel };

// The BASIC compiler window: the source pane, the compile buttons and the warnings box
// over its top right corner, the source explorer at the right, the compile progress
// box, and the File, Edit, Tools and Options menus.
//
// The window owns its explorer pane and its help panel's keyword assistant; the run
// items, the marks and the help panel come with editor::SourceFileWindow. The compile
// commands and buttons act through the BasicCompileCommands its join binds once:
// until then they are disabled.
class BasicCompilerWindow : public BasicSourceWindow {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::basic_editor;

    BasicCompilerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                        editor::EditorShell& shell, QWidget* parent = nullptr);
    ~BasicCompilerWindow() override;

    // The compile part, set once by its join.
    void bind(BasicCompileCommands& commands);
    SourceExplorerPane& explorer() const { return *m_explorer; }
    CompilerHelpPanel& help() const { return *m_help; }

    void set_second_editor(SecondBasicEditorWindow* w) { m_second = w; }
    SecondBasicEditorWindow* second_editor() const { return m_second; }
    // Asks about its own edits, then the second editor's; closing this window then
    // closes the second editor without asking again.
    bool query_close() override;
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    void autostartload();
    // The grid rows that fill the explorer's height, as the last layout found them.
    int explorer_fill_rows() const { return m_explorer_fill_rows; }
    // A new scan of the text into the explorer, while the explorer is shown.
    void explorer_rebuild();
    // Save and Save As for a compile, which rescans the explorer itself once it ends;
    // `reached` receives the folder the save reached.
    bool save_for_compile(bool save_as, platform::ReachedFolder* reached = nullptr);
    // Hidden, the box takes the warnings viewer with it.
    void show_warnings_box(bool visible);
    void lay_out_window();

    const basic::KeywordTable& keywords() const { return m_keywords; }
    // Rebuilds the keyword list into the editor, keeping its load log while the
    // developer panel asks for it; hands the log over and empties it.
    std::string keyword_load_log();
    // The compiler options as read at set-up and switched by their items since.
    const CompilerOptionValues& compiler_options() const { return m_options; }
    // An option item clicked: its value turns over, is saved and checked, and the
    // window follows it (the warnings box, the assistant). The new value.
    bool toggle_option(const CompilerOptionItem& item);
    // "Reference Manual Assistant" switched on: the manual opens at the word at the
    // caret, and a viewer kept on top gives the focus back. Off: the viewer closes.
    void assistant_switched(bool on);
    WheelTarget wheel_target() const { return m_wheel_target; }
    QLabel* compile_button(int i) const { return m_buttons[static_cast<std::size_t>(i)]; }
    QLabel* warnings_box() const { return m_warnings; }
    QTableWidget* explorer_grid() const { return m_grid; }
    QLabel* explorer_tab(int k) const { return m_tabs[static_cast<std::size_t>(k)]; }
    QFrame* compile_status() const { return m_status; }
    // The progress box to its place over the editor.
    void place_compile_status();
    QLabel* compile_status_text() const { return m_status_text; }
    QProgressBar* compile_status_bar() const { return m_status_bar; }

protected:
    void on_load() override;
    void on_unload() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    bool marks_in_file() const override { return m_save_marks; }
    bool before_file_command() override;
    void file_changed() override;
    void clear_marks() override;
    void focus_mousemove_applied(bool on) override;
    void breakpoints_changed() override;
    void hpanel_hovered() override { m_wheel_target = WheelTarget::help_panel; }

private:
    void build_controls();
    void build_menus();
    void init_compiler_window();
    // A compile button: the editor takes the focus first.
    void button_clicked(void (BasicCompileCommands::*command)());
    void toggle_compile_buttons();

    basic::KeywordTable m_keywords;
    CompilerOptionValues m_options;
    SecondBasicEditorWindow* m_second = nullptr;
    BasicCompileCommands* m_commands = nullptr;
    std::unique_ptr<SourceExplorerPane> m_explorer;
    std::unique_ptr<CompilerHelpPanel> m_help;
    // The compile-part items and buttons, enabled once it is bound.
    std::vector<QAction*> m_bound_items;
    bool m_rescan_held = false;

    std::array<QLabel*, 4> m_buttons{};
    QLabel* m_warnings = nullptr;
    QTableWidget* m_grid = nullptr;
    std::array<QLabel*, 5> m_tabs{};
    QFrame* m_status = nullptr;
    QLabel* m_status_text = nullptr;
    QProgressBar* m_status_bar = nullptr;

    WheelTarget m_wheel_target = WheelTarget::editor;
    int m_explorer_fill_rows = 0;
    bool m_layout_busy = false;
};

}   // namespace basicedit
