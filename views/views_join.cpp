#include "views/views_join.h"

namespace views {

ViewsJoin& install(shell::AppContext& ctx, shell::RunControl& run, QWidget* main,
                   shell::WindowRegistry& registry, shell::WheelHook* wheel)
{
    return *new ViewsJoin(ctx, run, main, registry, wheel);
}

}   // namespace views
