#pragma once

#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

// A settings file of its own in a fresh folder, gone at the end of the scope.
struct TempSettings {
    corvantis_test::TempFolder dir;
    platform::SettingsStore store{QString::fromStdString((dir.path() / "settings.ini").string())};
};
