/*
 * Builds the settings keys from a form's number: assembler_editor with "Left" gives "Window6
 * Left", and breakpoints gives "On Top 8".
 */
#include "shell/form.h"

namespace shell {

std::string window_key(Form form, std::string_view what)
{
    return "Window" + std::to_string(static_cast<int>(form)) + " " + std::string(what);
}

std::string on_top_key(Form form)
{
    return "On Top " + std::to_string(static_cast<int>(form));
}

}   // namespace shell
