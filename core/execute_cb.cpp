/*
 * Instantiates the generic CB group for Machine; false means the opcode was refused.
 */
#include "core/execute_cb.h"

namespace core {

bool execute_cb(Machine& m)
{
    return generic::execute_cb(m);
}

}   // namespace core
