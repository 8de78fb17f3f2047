/*
 * Reads a prompt's byte with entry_value; empty text gives -1.
 */
#include "views/value_prompt.h"

#include "views/memory_editor_model.h"

namespace views {

int prompt_value(std::string_view text)
{
    if (text.empty()) return -1;
    return entry_value(text);
}

}   // namespace views
