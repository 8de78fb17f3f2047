/*
 * Makes the ViewsJoin on the heap with main as its QObject parent and returns a reference.
 */
#include "views/views_join.h"

namespace views {

ViewsJoin& install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& registry,
                   QWidget* main, shell::WheelHook* wheel)
{
    return *new ViewsJoin(ctx, run, main, registry, wheel);
}

}   // namespace views
