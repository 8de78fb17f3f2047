#pragma once

#include "basic/keyword_table.h"
#include "basicedit/basic_options.h"
#include "basicedit/basicedit_command_ids.h"
#include "basicedit/basic_source_window.h"

#include <array>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QTableWidget;

namespace basicedit {

class SecondBasicEditorWindow;

// What the mouse wheel scrolls: the part the mouse last moved over or focused.
enum class WheelTarget { editor, explorer, help_panel };

// The BASIC compiler window: the source pane, the compile buttons and the warnings box
// over its top right corner, the source explorer at the right, the compile progress
// box, and the File, Edit, Tools and Options menus.
//
// The compile commands, the compiler options, bookmarks and breakpoints, the help
// panel and the explorer are answered by their own parts: each finds its menu items
// and buttons here by name and joins them with answer().
class BasicCompilerWindow : public BasicSourceWindow {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::basic_editor;

    BasicCompilerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                        QWidget* parent = nullptr);
    ~BasicCompilerWindow() override;

    void set_second_editor(SecondBasicEditorWindow* w) { m_second = w; }
    SecondBasicEditorWindow* second_editor() const { return m_second; }
    // Asks about its own edits, then the second editor's; closing this window then
    // closes the second editor without asking again.
    bool query_close() override;
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    // A command of a menu item (cmd::menucompile) or compile button ("Text1".."Text4"):
    // runs `command` when chosen and enables the item.
    void answer(const QString& name, std::function<void()> command);

    void autostartload();
    void apply_marks_options() override;
    // Breakpoints switched off cleared them; the run's address list follows.
    std::function<void()> breakpoints_cleared_hook;
    // The help panel's place; empty until the help panel joins.
    void hpanel_hide() override
    {
        if (hpanel_hide_hook) hpanel_hide_hook();
    }
    std::function<void()> hpanel_hide_hook;
    std::function<void(int rotation)> hpanel_wheel_hook;   // the wheel while over the panel
    std::function<void()> explorer_refresh_hook;           // after every file change
    std::function<void()> explorer_show_rows_hook;         // after every layout with the explorer
    // The grid rows that fill the explorer's height, as the last layout found them.
    int explorer_fill_rows() const { return m_explorer_fill_rows; }
    // Hidden, the box takes the warnings viewer with it.
    void show_warnings_box(bool visible);
    std::function<void()> warnings_hidden_hook;
    void lay_out_window();

    const basic::KeywordTable& keywords() const { return m_keywords; }
    // Rebuilds the keyword list into the editor, keeping its load log while the
    // developer panel asks for it; hands the log over and empties it.
    std::string keyword_load_log();
    // The compiler options as read at set-up and switched by their items since.
    const CompilerOptionValues& compiler_options() const { return m_options; }
    // An option item clicked: its value turns over, is saved and checked. The new value.
    int toggle_option(const CompilerOptionItem& item);
    // "Reference Manual Assistant" switched; empty until the help panel joins.
    std::function<void(bool on)> assistant_switched_hook;
    WheelTarget wheel_target() const { return m_wheel_target; }
    void set_wheel_target(WheelTarget target) { m_wheel_target = target; }
    QLabel* compile_button(int i) const { return m_buttons[static_cast<std::size_t>(i)]; }
    QLabel* warnings_box() const { return m_warnings; }
    QTableWidget* explorer_grid() const { return m_grid; }
    QLabel* explorer_tab(int k) const { return m_tabs[static_cast<std::size_t>(k)]; }
    QFrame* compile_status() const { return m_status; }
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

private:
    void build_controls();
    void build_menus();
    // Whether the submenu holding the item, if any, is switched on.
    bool submenu_on(const QAction* a) const;
    void init_compiler_window();

    basic::KeywordTable m_keywords;
    CompilerOptionValues m_options;
    SecondBasicEditorWindow* m_second = nullptr;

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
