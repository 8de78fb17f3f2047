/*
 * Loads the whole editor settings record from the store on every call and passes one group of it
 * to a pane. The assembler group goes to a source editor or a listing view, and the BASIC group
 * goes to a source editor. The template `apply_group` holds the shared load-and-apply steps. Each
 * public function only picks the pane type and the group accessor.
 */
#include "editor/source_file_window_settings.h"

#include "editor/editor_settings.h"
#include "platform/listing_view_widget.h"
#include "platform/source_editor_widget.h"

namespace editor {
namespace {

// The settings of one group, read from the store, on a pane.
template <class Pane>
void apply_group(const platform::SettingsStore& store, Pane& pane,
                 platform::EditorPaneSettings (*group)(const EditorSettings&))
{
    EditorSettings s;
    editor_settings_load(s, store);
    pane.apply_settings(group(s));
}

}   // namespace

void apply_editor_settings_a(const platform::SettingsStore& store, platform::SourceEditor& pane)
{
    apply_group(store, pane, a_pane_settings);
}

void apply_editor_settings_a(const platform::SettingsStore& store, platform::ListingView& pane)
{
    apply_group(store, pane, a_pane_settings);
}

void apply_editor_settings_c(const platform::SettingsStore& store, platform::SourceEditor& pane)
{
    apply_group(store, pane, c_pane_settings);
}

}   // namespace editor
