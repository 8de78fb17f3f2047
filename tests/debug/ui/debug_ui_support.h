#pragma once

#include "../../shell_ui/fake_pacer.h"
#include "core/machine.h"
#include "tests/support/scripted_dialog_service.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/window_registry.h"

#include <QTemporaryDir>
#include <memory>

// A program context of fakes in a private folder, for the debugging windows.
struct DebugContext {
    QTemporaryDir dir;
    std::unique_ptr<core::Machine> machine = std::make_unique<core::Machine>();
    shell::Options options;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    platform::ScriptedDialogService dialogs;
    FakePacer pacer;
    shell::AppContext ctx{*machine, options, store, dialogs, pacer,
                          dir.path() + QStringLiteral("/")};
    shell::WindowRegistry windows{ctx.window_open};

    QString path(const QString& name) const { return dir.filePath(name); }
};
