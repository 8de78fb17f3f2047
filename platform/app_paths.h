#pragma once

#include <QString>

// Where the program keeps its files: settings under the user's configuration
// folder ($XDG_CONFIG_HOME), work files under the user's data folder
// ($XDG_DATA_HOME). Nothing is written anywhere else. And where its helper is.
namespace platform {

// The one settings file.
QString settings_file_path();

// The per-user data folder, created when missing; ends in "/".
// Empty when it cannot be created.
QString data_folder_path();

// The outside assembler's reaper (platform/child_processes.h), beside the program's own
// executable.
QString reaper_program_path();

}   // namespace platform
