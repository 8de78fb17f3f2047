/*
 * Two helpers read the stored editor settings into a fresh EditorSettings and apply them to one
 * source editor pane, one through a_pane_settings and the other through c_pane_settings.
 */
#include "asmedit/assembler_editor_window_settings.h"

#include "asmedit/editor_settings.h"
#include "platform/source_editor_widget.h"

namespace asmedit {

void apply_editor_settings_a(const platform::SettingsStore& store, platform::SourceEditor& pane)
{
    EditorSettings s;
    editor_settings_load(s, store);
    pane.apply_settings(a_pane_settings(s));
}

void apply_editor_settings_c(const platform::SettingsStore& store, platform::SourceEditor& pane)
{
    EditorSettings s;
    editor_settings_load(s, store);
    pane.apply_settings(c_pane_settings(s));
}

}   // namespace asmedit
