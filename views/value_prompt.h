#pragma once

#include <string_view>

namespace views {

// A byte typed into a prompt: one or two hex digits of either case, one digit
// taken with a leading 0; -1 for anything else, the empty text included.
int prompt_value(std::string_view text);

}   // namespace views
