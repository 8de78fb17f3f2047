/*
 * Instantiates the generic ED group for Machine; false marks an invalid or refused opcode.
 */
#include "core/execute_ed.h"

namespace core {

bool execute_ed(Machine& m)
{
    return generic::execute_ed(m);
}

}   // namespace core
