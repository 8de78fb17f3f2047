/*
 * Finds files by a plain name or by a wildcard pattern in the path's last part, and deletes one
 * file. find_files splits the path into folder and name. A plain name is answered by checking that
 * one regular file; a pattern is matched against the folder's listed files, in name order.
 * find_file takes the first of that list.
 */
#include "shell/files/file_procedures.h"

#include "platform/file_names.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"

#include <QDir>
#include <QFileInfo>

namespace shell {
namespace {

// "*" matches any run of characters, "?" exactly one.
bool wildcard_match(std::string_view pattern, std::string_view name)
{
    // A greedy match that steps back on a mismatch after a '*': the star takes one more name
    // character, and matching resumes after it. Example "a*c" against "abc": the star first
    // matches nothing, 'c' meets 'b', so the star takes "b" and then 'c' meets 'c'.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool is_regular_file(const std::string& path)
{
    return QFileInfo(qt_path(path)).isFile();
}

}   // namespace

std::vector<std::string> find_files(const std::string& path)
{
    const std::string pattern = platform::name_of(std::string_view(path));
    std::string folder = platform::folder_of(std::string_view(path));
    // A path with no folder part is looked up in the current folder.
    if (folder.empty()) folder.assign(1, '.');
    if (pattern.empty()) return {};
    if (pattern.find_first_of("*?") == std::string::npos)
        return is_regular_file(path) ? std::vector<std::string>{pattern}
                                     : std::vector<std::string>{};
    std::vector<std::string> matches;
    // QDir::Files without Hidden or System leaves out dot files and special files.
    const QStringList names = QDir(qt_path(folder)).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const std::string bytes = byte_path(name);
        // "*.*" matches every listed name, including names without a dot.
        if (pattern == "*.*" || wildcard_match(pattern, bytes)) matches.push_back(bytes);
    }
    return matches;
}

std::string find_file(const std::string& path)
{
    const std::vector<std::string> matches = find_files(path);
    return matches.empty() ? std::string() : matches.front();
}

void delete_file(const std::string& path)
{
    if (const auto at = platform::walk_path(path, platform::LastPart::keep))
        platform::remove_output_in(at->folder, at->shown.parent_path(), at->name);
}

}   // namespace shell
