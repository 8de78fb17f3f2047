#pragma once

#include <cstdint>
#include <span>

// The module ABI's object, opaque here: a batch only hands it back to its entry.
struct corvantis_module;

namespace core {

// A call of an outside object in the shape of an external module's calls: the
// object, the id of what it is asked to do, and its arguments by reference (none
// after a step). A batch makes it straight, with no call of its own between.
struct ObjectCall {
    using Entry = std::int32_t (*)(corvantis_module* object, std::int32_t id, std::int32_t* args,
                                   std::int32_t nargs);
    Entry entry = nullptr;
    corvantis_module* object = nullptr;
    std::int32_t id = 0;
};

// The calls a batch makes after each of its steps, in order, with the machine as
// that step left it, as a hook after a single step sees it; what a call raises is
// swallowed. The list belongs to its owner, whose count of changes is read after
// each step: once it no longer reads `at`, the list may be stale and the batch ends.
struct StepCall {
    std::span<const ObjectCall> calls;
    const std::uint64_t* changes = nullptr;
    std::uint64_t at = 0;
};

}   // namespace core
