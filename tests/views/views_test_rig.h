#pragma once

#include "tests/shell_ui/fake_pacer.h"

#include "core/machine.h"
#include "tests/support/scripted_dialog_service.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/run_control.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

// The program's context with scripted boxes, virtual time and settings in a
// temporary folder, as the view windows get it.
struct ViewsRig {
    QTemporaryDir dir;
    std::unique_ptr<core::Machine> m = std::make_unique<core::Machine>();
    shell::Options options;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    platform::ScriptedDialogService dialogs;
    FakePacer pacer;
    shell::AppContext ctx{*m, options, store, dialogs, pacer, dir.path() + QStringLiteral("/"),
                          {}, {}};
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

