#pragma once

#include "core/machine.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/window_holders.h"
#include "shell/windows/window_registry.h"
#include "tests/support/fake_pacer.h"
#include "tests/support/reaper_program.h"
#include "tests/support/scripted_dialog_service.h"

#include <QTemporaryDir>
#include <memory>

// The program's context built of test doubles, as a window or a model gets it:
// settings and data in a private temporary folder (never the user's), scripted
// boxes, the pacer of the test's choice (virtual time by default), the registry of the
// open windows and the files they hold, the outside assembler's reaper as the build made
// it. A fixture derives from it, or a test makes one.
template <class PacerType = FakePacer>
struct TestContext {
    QTemporaryDir dir;
    std::unique_ptr<core::Machine> machine = std::make_unique<core::Machine>();
    core::Machine& m = *machine;
    shell::Options options;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    platform::ScriptedDialogService dialogs;
    PacerType pacer;
    shell::AppContext ctx{m, options, store, dialogs, pacer, dir.path() + QStringLiteral("/")};
    shell::WindowRegistry windows{ctx.window_open};
    shell::WindowHolders holders{windows};

    TestContext()
    {
        ctx.file_holders = &holders;
        ctx.reaper_program = corvantis_test::reaper_program();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
};
