#pragma once

#include "disasm/listing_decoder.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace shell {
struct AppContext;
class MainWindow;
}   // namespace shell

namespace disasm {

// The disassembler window: loads an OBJ or HEX file into its own image (apart
// from the simulator's memory), lists it with the listing disassembler, saves the
// listing as .lst or as assembler source .asm, and prints it.
class DisassemblerWindow : public shell::ToolWindowOf<QMainWindow> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::disassembler;

    // `simulator_program` gives the path of the program loaded in the simulator
    // ("" when none), for the auto load.
    DisassemblerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                       std::function<QString()> simulator_program, QWidget* parent = nullptr);

    // A window closed while a load or a disassembly yields comes back as it is.
    void open_window() override;

    void load_program_command();
    // Loads `path`: Intel HEX under filter index 2, raw bytes at address 0 otherwise.
    void load_disassembler_file(const QString& path, int filter_index);
    void disassemble_command();
    // The Options items, after their check has changed: store it (and re-list).
    void toggle_no_opcodes();
    void toggle_auto_load();
    void save_listing_command();
    void print_command();

    // How long a disassembly runs between two yields: 16 ms; shorter in tests.
    void set_yield_budget_ms(int ms) { m_yield_budget_ms = ms; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    QMenu* menu(const QString& name) const { return m_named.menu(name); }
    QPlainTextEdit* listing_view() const { return m_listing; }
    QLabel* path_label() const { return m_path; }
    QLabel* path_label_short() const { return m_path_short; }
    QGroupBox* progress_frame() const { return m_frame; }
    QLabel* progress_line(int i) const { return i == 1 ? m_progress1 : m_progress2; }
    const Disassembler& image() const { return *m_dis; }
    // True while a load or a disassembly runs (its yields may run other commands).
    bool busy() const { return m_busy; }

protected:
    // A reopened window starts empty; the image itself is kept.
    void lay_out() override;
    // The options, and the auto load of the simulator's program.
    void on_load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_menus();
    void set_menus_enabled(bool on);
    void set_path(const QString& path);
    void loaded(int size);
    void center_frame();

    std::function<QString()> m_simulator_program;
    std::unique_ptr<Disassembler> m_dis;
    QLabel* m_path = nullptr;
    QLabel* m_path_short = nullptr;
    QPlainTextEdit* m_listing = nullptr;
    QGroupBox* m_frame = nullptr;
    QLabel* m_progress1 = nullptr;
    QLabel* m_progress2 = nullptr;
    shell::NamedActions m_named{menuBar()};
    bool m_busy = false;
    int m_yield_budget_ms = 16;
};

}   // namespace disasm
