#pragma once

#include <string>
#include <string_view>
#include <vector>

// File helpers every part of the program shares. Paths use "/" between folders.
namespace shell {

// The name (without its folder) of the first plain file matching `path`, or "".
// The last part of the path may hold the wildcards "*" and "?"; a wildcard
// search passes over folders, hidden (dot) files and special files. A path
// without wildcards names one regular file. Errors give "".
std::string find_file(const std::string& path);

// Every match of a find_file search, in name order.
std::vector<std::string> find_files(const std::string& path);

// Deletes the file, within the folder the walk of `path` reached (never a folder, only
// the user's own file or link); a missing file and every other error are ignored.
void delete_file(const std::string& path);

}   // namespace shell
