#include "editor/source_file_window_settings.h"

#include "editor/editor_settings.h"
#include "platform/source_editor_widget.h"

namespace editor {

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

}   // namespace editor
