/*
 * Instantiates the four index executors for Machine: DD and DDCB work on IX, FD and FDCB on IY.
 */
#include "core/execute_index.h"

namespace core {

bool execute_dd(Machine& m)
{
    return generic::execute_dd(m);
}
bool execute_fd(Machine& m)
{
    return generic::execute_fd(m);
}
bool execute_ddcb(Machine& m)
{
    return generic::execute_ddcb(m);
}
bool execute_fdcb(Machine& m)
{
    return generic::execute_fdcb(m);
}

}   // namespace core
