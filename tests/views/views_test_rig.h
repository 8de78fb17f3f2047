#pragma once

#include "tests/shell_ui/fake_pacer.h"

#include "core/machine.h"
#include "platform/scripted_dialog_service.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/run_control.h"

#include <QTemporaryDir>
#include <memory>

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
