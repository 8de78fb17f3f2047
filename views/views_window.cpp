#include "views/views_window.h"

#include "shell/app_context.h"
#include "shell/run_control.h"

#include <QWidget>

namespace views {

void install(shell::AppContext& ctx, shell::RunControl& run, QWidget* main)
{
    (void)ctx, (void)run, (void)main;
}

}  // namespace views
