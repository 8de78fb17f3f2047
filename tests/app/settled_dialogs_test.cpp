#include "app/program_join.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/boxes/box_service.h"
#include "shell/main_window.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The program hands its windows the dialog service that writes the settings before
// every box; the BASIC window, which waits for its load's notices, must still see them.
TEST(SettledDialogs, ThePopUpOfTheProgramsBoxesIsSeenThroughTheContext)
{
    QTemporaryDir dir;
    platform::SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.save_setting_long("Tips", 1);
    shell::WidgetDialogService boxes(
        {[&](const QString& n, int d) { return settings.get_setting_long(n.toStdString(), d); },
         [&](const QString& n, int v) { settings.save_setting_long(n.toStdString(), v); }});
    platform::SingleInstance instance(dir.filePath(QStringLiteral("lock")));
    ASSERT_TRUE(instance.acquire());
    app::Program program(settings, boxes, instance, {[] {}, [] {}}, dir.path() + '/');
    const platform::DialogService& seen = program.context().dialogs;
    const platform::NoticeGroup load{1};
    EXPECT_FALSE(seen.notices_pending(load));
    program.context().dialogs.popup_in_turn(&program.main_window(),
                                            QStringLiteral("Operation completed."), load);
    EXPECT_TRUE(boxes.popup_window().isVisible());
    EXPECT_TRUE(seen.notices_pending(load));
}

}   // namespace
