#pragma once

namespace platform {
class SettingsStore;
class SourceEditor;
class ListingView;
}   // namespace platform

namespace editor {

// Reads the editor settings from the store (missing ones written with their
// defaults) and puts the assembler group's values on the pane.
void apply_editor_settings_a(const platform::SettingsStore& store, platform::SourceEditor& pane);
void apply_editor_settings_a(const platform::SettingsStore& store, platform::ListingView& pane);
// The same with the BASIC editors' group.
void apply_editor_settings_c(const platform::SettingsStore& store, platform::SourceEditor& pane);

}   // namespace editor
