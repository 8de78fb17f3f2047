/*
 * Builds a heap-allocated ViewsJoin from the context, run control and window.
 */
#include "views/views_window.h"

namespace views {

ViewsJoin& install(shell::AppContext& ctx, shell::RunControl& run, QWidget* main)
{
    // Nothing here frees this object; the caller only gets a reference.
    return *new ViewsJoin(ctx, run, main);
}

}  // namespace views
