#pragma once

#include "core/execute.h"
#include "shell/run/run_control.h"
#include "tests/support/test_context.h"
#include "views/views_join.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

// The program's context with scripted boxes, virtual time and settings in a
// temporary folder, as the view windows get it.
struct ViewsRig : TestContext<> {
    shell::RunControl run{ctx};

    ViewsRig() { options.opt_save_positions = false; }
};

// Acts on each modal dialog as it opens, in order; the last step must close it.
inline void when_modal(std::deque<std::function<void(QWidget*)>> steps)
{
    using Steps = std::deque<std::function<void(QWidget*)>>;
    auto shared = std::make_shared<Steps>(std::move(steps));
    auto poll = std::make_shared<std::function<void(QPointer<QWidget>)>>();
    // The last dialog is held weakly: a new one may be built where it stood.
    std::weak_ptr<std::function<void(QPointer<QWidget>)>> weak = poll;
    *poll = [shared, weak](QPointer<QWidget> last) {
        auto self = weak.lock();
        QWidget* w = QApplication::activeModalWidget();
        if (!self || shared->empty()) return;
        if (!w || w == last.data()) {
            QTimer::singleShot(5, [self, last] { (*self)(last); });
            return;
        }
        auto step = std::move(shared->front());
        shared->pop_front();
        // Polled on before the step runs: a step may open a nested modal dialog.
        QTimer::singleShot(5, [self, seen = QPointer<QWidget>(w)] { (*self)(seen); });
        step(w);
    };
    QTimer::singleShot(0, [poll] { (*poll)(nullptr); });
}

template <typename T>
T* as(QWidget* w)
{
    auto* t = qobject_cast<T*>(w);
    EXPECT_NE(t, nullptr);
    return t;
}

// The program's views joined to a main window, driven one instruction at a time.
struct Program : ViewsRig {
    QWidget main;
    views::ViewsJoin& join = views::install(ctx, run, windows, &main);

    Program()
    {
        options.opt_prompt_in = false;
        run.select_rate(shell::SimRate::step_by_step);   // the run control learns of the routes
    }
    // OUT (port),A with A = value.
    void out(std::uint8_t port, std::uint8_t value)
    {
        m.reg_a = value;
        execute({0xD3, port});
    }
    // IN A,(port).
    std::uint8_t in(std::uint8_t port)
    {
        execute({0xDB, port});
        return m.reg_a;
    }
    void execute(std::initializer_list<std::uint8_t> bytes)
    {
        m.reg_pc = 0x0100;
        std::uint16_t a = 0x0100;
        for (std::uint8_t b : bytes) m.memory[a++] = b;
        core::execute_instruction(m);
    }
    void store_device(int n, bool input, int port)
    {
        const std::string name = "Device " + std::to_string(n);
        store.save_setting(name, "ON");
        if (n <= 4) store.save_setting(name + " Input", input ? "ON" : "OFF");
        store.save_setting(name + " Port Number", std::to_string(port));
    }
    shell::LedDevice& device(int n)
    {
        return ctx.port_devices.devices[static_cast<std::size_t>(n - 1)];
    }
    QString oneshot_lines(int n)
    {
        return join.devices().oneshot_box(n)->text().replace(QLatin1Char('\n'), QLatin1Char('|'));
    }
};
