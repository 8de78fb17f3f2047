#pragma once

#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/run/run_control.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_registry.h"
#include "views/devices_window.h"
#include "views/memory_editor_grid_widget.h"
#include "views/memory_editor_window.h"
#include "views/ports_editor_window.h"
#include "views/value_prompt_dialog.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>

namespace views {

// The editors' and devices' part of the step and port calls, and the editors'
// pacing at Ultimate. The windows are made on first use and owned by the main window.
class ViewsJoin : public QObject, public shell::StepCalls, public shell::PortCalls {
public:
    ViewsJoin(shell::AppContext& ctx, shell::RunControl& run, QWidget* main,
              shell::WindowRegistry& registry, shell::WheelHook* wheel)
        : QObject(main), m_ctx(ctx), m_run(run), m_main(main), m_registry(registry), m_wheel(wheel)
    {
        m_frame.setInterval(frame_ms());
        connect(&m_frame, &QTimer::timeout, this, &ViewsJoin::follow_frame);
        connect(&run, &shell::RunControl::run_started, this, [this] { m_frame.start(); });
        connect(&run, &shell::RunControl::run_ended, this, [this] {
            m_frame.stop();
            follow_frame();
        });
        m_ctx.services.steps.views = this;
        m_ctx.services.ports.ports_editor = this;
        m_ctx.services.ports.devices = this;
        static constexpr const char* items[] = {shell::cmd::menueditor, shell::cmd::menueditor2,
                                                shell::cmd::menueditor3};
        for (std::size_t i = 0; i < 3; ++i)
            add_tool(items[i],
                     [this, i] { memory_editor(shell::memory_editors[i]).open_window(); });
        add_tool(shell::cmd::menuio, [this] { ports_editor().open_window(); });
        add_tool(shell::cmd::menuperipheral, [this] { devices().open_window(); });
        m_ctx.services.show_ascii_changed = [this] {
            for (shell::Form form : shell::memory_editors)
                if (m_ctx.window_open[form]) memory_editor(form).load();
        };
    }
    ~ViewsJoin() override
    {
        if (m_ctx.services.steps.views == this) m_ctx.services.steps.views = nullptr;
        if (m_ctx.services.ports.ports_editor == this) m_ctx.services.ports.ports_editor = nullptr;
        if (m_ctx.services.ports.devices == this) m_ctx.services.ports.devices = nullptr;
        m_ctx.services.show_ascii_changed = nullptr;
        // Without a main window nothing else owns them, and their timers reach the context.
        if (!m_main) {
            for (MemoryEditorWindow* w : m_editors) delete w;
            delete m_ports;
            delete m_devices;
        }
    }

    void memorijaprint(shell::Form form) override
    {
        const std::size_t i = editor_slot(form);
        if (i < m_editors.size() && m_editors[i]) m_editors[i]->memorijaprint();
    }
    void ioprint() override
    {
        if (m_ports) m_ports->ioprint();
    }

    // The devices' calls from IN and OUT; PortIo makes them only while the window is open.
    void refresh_oneshot() override
    {
        if (m_devices) m_devices->refreshoneshot();
    }
    void refresh_device(int n) override
    {
        if (m_devices) m_devices->refresh_device(n);
    }
    void refresh_output_terminal() override
    {
        if (m_devices) m_devices->refresh5();
    }
    void refresh_input_queue() override
    {
        if (m_devices) m_devices->refresh6();
    }
    int in_prompt(const std::string& label1, const std::string& label2) override
    {
        return InPromptDialog::ask(m_ctx, m_run, QString::fromStdString(label1),
                                   QString::fromStdString(label2), m_main);
    }

    MemoryEditorWindow& memory_editor(shell::Form form)
    {
        auto& w = m_editors.at(editor_slot(form));
        if (!w) {
            w = new MemoryEditorWindow(m_ctx, m_registry, m_run, form, m_main);
            w->hook_wheel(m_wheel);
        }
        return *w;
    }
    PortsEditorWindow& ports_editor()
    {
        if (!m_ports) {
            m_ports = new PortsEditorWindow(m_ctx, m_registry, m_run, m_main);
            m_ports->refresh_device = [this](int n) { refresh_device(n); };
        }
        return *m_ports;
    }
    DevicesWindow& devices()
    {
        if (!m_devices) {
            m_devices = new DevicesWindow(m_ctx, m_registry, m_run, m_main);
            m_devices->ioprint = [this] { ioprint(); };
        }
        return *m_devices;
    }

    // At Ultimate the step leaves the editors alone: each frame takes their snapshot,
    // and the first frame after the fast run (a break, a rate change, the end) takes
    // the state it stopped in.
    void follow_frame()
    {
        const bool following =
            m_run.loop_running() && m_run.state.sim_rate == shell::SimRate::ultimate;
        if (!following && !m_following) return;
        m_following = following;
        if (!m_ctx.options.opt_refresh_memory) return;
        for (shell::Form form : shell::memory_editors)
            if (m_ctx.window_open[form]) memorijaprint(form);
        if (m_ctx.window_open[PortsEditorWindow::form_number]) ioprint();
    }

private:
    // The memory editor's place in m_editors, or past the end for another form.
    static std::size_t editor_slot(shell::Form form)
    {
        const auto& forms = shell::memory_editors;
        return static_cast<std::size_t>(std::find(forms.begin(), forms.end(), form)
                                        - forms.begin());
    }
    void add_tool(const char* item, std::function<void()> show)
    {
        if (m_ctx.services.add_tool) m_ctx.services.add_tool(QString::fromLatin1(item), show);
    }
    shell::AppContext& m_ctx;
    shell::RunControl& m_run;
    QWidget* m_main;
    shell::WindowRegistry& m_registry;
    shell::WheelHook* m_wheel;
    QTimer m_frame;
    bool m_following = false;                         // the last frame took a snapshot at Ultimate
    std::array<MemoryEditorWindow*, 3> m_editors{};   // owned by the main window, if any
    PortsEditorWindow* m_ports = nullptr;
    DevicesWindow* m_devices = nullptr;
};

// Joins the machine views and devices to the program: their Tools items, their
// places in the step and port routes, their redraws. The registry closes the open
// windows at the program's end; the wheel hook turns the memory editors' views.
ViewsJoin& install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& registry,
                   QWidget* main, shell::WheelHook* wheel = nullptr);

}   // namespace views
