#pragma once

#include <memory>
#include "tests/support/test_context.h"

// A program context of fakes in a private folder, for the debugging windows.
using DebugContext = TestContext<>;
