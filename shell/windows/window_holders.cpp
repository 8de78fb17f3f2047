#include "shell/windows/window_holders.h"

#include "platform/safe_file.h"
#include "shell/files/file_access.h"
#include "shell/windows/window_positions.h"
#include "shell/windows/window_registry.h"

#include <QWidget>
#include <vector>

namespace shell {
namespace {

std::vector<FileHolder*> holding(const WindowRegistry& windows)
{
    std::vector<FileHolder*> found;
    for (Form f : tool_windows)
        if (auto* w = dynamic_cast<FileHolder*>(windows.window(f)); w && !w->held_file().isEmpty())
            found.push_back(w);
    return found;
}

// Those whose file an output written at `path` changes.
std::vector<FileHolder*> holders_of(const WindowRegistry& windows, const QString& path)
{
    std::vector<FileHolder*> found = holding(windows);
    std::erase_if(found, [&](const FileHolder* w) {
        return !platform::output_replaces(byte_path(path), byte_path(w->held_file()));
    });
    return found;
}

}   // namespace

QStringList WindowHolders::held_files() const
{
    QStringList files;
    for (const FileHolder* w : holding(m_windows)) files << w->held_file();
    return files;
}

bool WindowHolders::may_replace_files(const QStringList& paths, const QString& command,
                                      const QStringList& appended)
{
    for (const QString& p : paths)
        for (FileHolder* w : holders_of(m_windows, p))
            if (!w->may_give_way(command, paths, appended.contains(p))) return false;
    return true;
}

void WindowHolders::file_replaced(const QString& path)
{
    for (FileHolder* w : holders_of(m_windows, path)) w->take_replaced_file();
}

}   // namespace shell
