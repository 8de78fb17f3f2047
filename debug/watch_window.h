#pragma once

#include "debug/watch_list.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class QAction;
class QCheckBox;
class QFrame;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace debug {

class ChangeValueDialog;

// "Watch Variables": the watch list with each variable's value, the last three
// variables written coloured. The text is made when the step asks and painted at
// most at the screen's rate.
class WatchWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::watch;

    WatchWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, WatchList& list,
                QWidget* parent);

    void refreshwatch();
    void watchvariableswriteaccess();
    // The addresses whose writes watchvariableswriteaccess must see (a table of
    // 65536 bytes): none while the writes are not tracked.
    const std::uint8_t* write_marks() const;
    // watchvariableswriteaccess for each of a run of steps' writes at those
    // addresses, in order.
    void write_accesses(std::span<const std::uint16_t> addresses);
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    // A left click on display line `line` (from 0): deletes in delete mode, else
    // opens the change dialog with that variable.
    void click_line(int line);

    // Menu commands.
    void add_variable();
    void change_variable();
    void delete_variable();
    void end_delete_mode();
    void toggle_hex();
    void toggle_confirm();
    void toggle_track();
    void copy_lines();
    void sort_command(WatchSort ascending);

    // The loaded program's byte path, "" for none.
    std::function<std::string()> program_file;
    // Runs the modal add dialog; tests replace it.
    std::function<void(QDialog&)> run_modal;

    void paint_now();
    QPlainTextEdit* display() const { return m_text; }
    QScrollBar* scroll_bar() const { return m_scroll; }
    bool delete_mode() const { return m_delete_mode; }
    ChangeValueDialog* change_dialog() const { return m_change; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    // The colour of display line `line`, as painted.
    QColor line_colour(int line) const;

protected:
    void on_load() override;
    void on_unload() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scroll_to_variable(int index);
    void set_scroll_value(int value);
    bool program_loaded();
    void update_visible_lines();

    WatchList& m_list;
    int m_given_write = -1;   // during write_accesses: the write of the step given
    QMenuBar* m_menus = nullptr;
    shell::NamedActions m_named{nullptr};
    QAction* m_hex = nullptr;
    QAction* m_confirm = nullptr;
    QAction* m_track = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QScrollBar* m_scroll = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_on_top = nullptr;
    QFrame* m_delete_notice = nullptr;
    ChangeValueDialog* m_change = nullptr;
    QTimer m_paint;

    std::string m_opt_hex = "OFF";
    std::string m_opt_confirm = "ON";
    bool m_opt_track = true;
    bool m_delete_mode = false;
    int m_visible_lines = 10;
    // The lines as the last refresh leaves them, with the values of memory when
    // they are first shown or clicked after it.
    const WatchLines& current_lines();
    WatchLines m_lines;
    bool m_lines_stale = false;
    bool m_empty = true;
};

}   // namespace debug
