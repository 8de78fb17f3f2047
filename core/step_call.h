#pragma once

namespace core {

// A call a batch makes after each of its steps, with the machine as that step
// left it, as a hook after a single step sees it.
struct StepCall {
    void (*call)(void* context) = nullptr;
    void* context = nullptr;
};

}  // namespace core
