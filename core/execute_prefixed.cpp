#include "core/execute_prefixed.h"

namespace core {

// The step's prefixed instructions run here out of line, each group inlined.
void execute_prefixed(Machine& m, std::uint8_t prefix)
{
    generic::execute_prefixed(m, prefix);
}

}   // namespace core
