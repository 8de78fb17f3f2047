#pragma once

#include "shell/windows/tool_window.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace shell {
struct AppContext;
class RunControl;
}   // namespace shell

namespace views {

class TerminalPanelWidget;

// The "Peripheral Devices" window (form 5): four LED port devices and the two
// terminals. The devices' state lives in the program context and answers IN and
// OUT whether or not the window is open; the window shows it, edits it and keeps
// the set-up in the settings.
class DevicesWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::devices;

    DevicesWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                  const shell::RunControl& run, QWidget* parent);
    ~DevicesWindow() override;

    // Shows LED device n (1-4); an IN device's value goes to its port.
    void refresh_device(int n);
    void refreshoneshot();
    void refresh5();
    void refresh6();
    // The I/O ports editor's redraw, while it is open and the option says so.
    std::function<void()> ioprint;

    // The port prompt of a device or terminal: 0-255, or -1 (cancelled or wrong).
    int ask_device_port();

    // Controls of device n (1-4), for the tests.
    QPushButton* switch_button(int n) const;
    QGroupBox* frame(int n) const;
    QRadioButton* in_option(int n) const;
    QRadioButton* out_option(int n) const;
    QLabel* value_label(int n) const;
    QLabel* oneshot_box(int n) const;
    bool lamp_lit(int n, int bit) const;
    TerminalPanelWidget* terminals() const { return m_terminals; }

    void switch_clicked(int n);
    void mode_clicked(int n, bool input);
    void value_clicked(int n);
    void lamp_released(int n, QPointF pos);
    void oneshot_pressed(int n);

protected:
    void lay_out() override;
    void on_load() override;
    void on_unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DeviceControls;
    void show_device_setup(int n);
    void save_settings();
    void paint_device(int n);

    const shell::RunControl& m_run;
    std::array<DeviceControls*, 4> m_devices{};
    TerminalPanelWidget* m_terminals;
    QCheckBox* m_on_top;
    std::array<int, 4> m_shown_value{};
    bool m_devices_pending = false;
};

}   // namespace views
