#pragma once

namespace platform {

// Styles of the program's own message box: its buttons and its mark.
enum class MsgStyle {
    plain,           // OK
    information,     // OK
    error,           // OK
    question,        // Yes and No; Escape answers No
    yes_no_cancel,   // Yes, No and Cancel; Escape answers Cancel
};

// A message box's answer: refused when another box was already open.
enum class Answer { refused, ok, yes, no, cancel };

}   // namespace platform
