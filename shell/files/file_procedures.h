#pragma once

#include "shell/result.h"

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

// Deletes the file; a missing file and every other error are ignored.
void delete_file(const std::string& path);

// The name under which fix_line_endings keeps the previous content:
// "_lf_orig" before the extension of the file name, or at its end.
std::string lf_orig_name(const std::string& path);

// The text with every line ending in CR LF (bare LF, bare CR and CR LF alike).
std::string crlf_line_ends(std::string_view text);

// Rewrites a text file so that every line ends in CR LF (bare LF, bare CR and
// CR LF alike), keeping the previous content under lf_orig_name(path). A file
// already in that form, and a missing file, are left alone (value false).
Result<bool> fix_line_endings(const std::string& path);

}   // namespace shell
