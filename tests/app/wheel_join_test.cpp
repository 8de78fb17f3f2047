#include "app/program_join.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "shell/boxes/box_service.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/form.h"
#include "shell/windows/tool_window.h"

#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every tool window whose rows the wheel turns takes the wheel as the program joins it;
// the source editors take it through their panes, the dialogs while they run.
TEST(WheelJoin, EveryToolWindowWithAWheelOperationIsHookedAsTheProgramJoinsIt)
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
    using shell::Form;
    // The memory editors are made when their Tools item first opens them.
    const struct {
        Form form;
        const char* item;
    } rows[] = {{Form::memory_editor, shell::cmd::menueditor},
                {Form::memory_editor_2, shell::cmd::menueditor2},
                {Form::memory_editor_3, shell::cmd::menueditor3},
                {Form::breakpoints, nullptr},
                {Form::log_viewer, nullptr},
                {Form::interactive_editor, nullptr},
                {Form::watch, nullptr},
                {Form::help_viewer, nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.form));
        if (r.item) program.main_window().action(QString::fromLatin1(r.item))->trigger();
        // Made, open or not: the main window owns every tool window.
        const shell::ToolWindow* w = nullptr;
        for (QWidget* c : program.main_window().findChildren<QWidget*>())
            if (const auto* t = dynamic_cast<const shell::ToolWindow*>(c); t && t->form() == r.form)
                w = t;
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->wheel_hooked());
    }
}

}   // namespace
