#pragma once

// The instruction step, execute_instruction (core/step.h), and the executors it
// calls (core/executors.h).
#include "core/executors.h"
#include "core/step.h"
