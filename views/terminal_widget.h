#pragma once

#include "shell/windows/window_look.h"
#include "views/terminal_model.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace shell {
struct AppContext;
struct PortDevices;
}   // namespace shell

namespace views {

// The lower half of the devices window: the output terminal, which shows every byte
// sent to its port, and the input terminal, whose queue answers INs from its port.
class TerminalPanelWidget : public QWidget {
    Q_OBJECT
public:
    TerminalPanelWidget(shell::AppContext& ctx, QWidget* parent);

    // Asked of the window: the port prompt (-1 for none) and the saving of the set-up.
    std::function<int()> ask_device_port;
    std::function<void()> save_device_settings;

    // Shows the terminals' switches and ports as the device block holds them.
    void show_setup();
    // The output text: only what came since the last showing is appended. `now`
    // paints at once, else within a frame. The box keeps the last shown_lines lines.
    void refresh5(bool now);
    static constexpr int shown_lines = 16384;
    void refresh6();

    void output_switch_clicked();
    void input_switch_clicked();
    void send_string();
    void send_hex_bytes();
    void send_dec_bytes();

    QPlainTextEdit* output_box() const { return m_output; }
    // The panel's part of the devices window's colour table.
    shell::ThemeRows theme_rows() const;
    QLineEdit* queue_box() const { return m_queue; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void append_output();
    void restart_output();
    void add_dropped_note();
    void trim_output();
    void switch_terminal(bool& on, int& port, void (*off)(shell::PortDevices&));
    void send_bytes(const char* kind_line, std::string& last, bool decimal);

    shell::AppContext& m_ctx;
    QLabel* m_out_port;
    QPushButton* m_out_switch;
    QPushButton* m_out_clear;
    QPlainTextEdit* m_output;
    QLabel* m_in_port;
    QPushButton* m_in_switch;
    QPushButton* m_in_clear;
    QLineEdit* m_queue;
    std::array<QLabel*, 2> m_captions{};
    QLabel* m_send_string;
    QLabel* m_send_hex;
    QLabel* m_send_dec;
    std::uint64_t m_shown = 0;   // of the bytes the output terminal received, those shown
    OutputLine m_line;
    int m_columns = 16;
    bool m_dropped_note = false;   // the box's first line says earlier output was dropped
    bool m_output_pending = false;
    QString m_last_text_sent;   // offered again, also when it was refused
    std::string m_last_hex_sent, m_last_dec_sent;
};

}   // namespace views
