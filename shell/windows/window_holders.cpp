/*
 * Answers for the open tool windows that hold a file: the files they hold, whether planned writes
 * may replace them, the replaced file handed over, and a command's end. Each answer looks the
 * windows up anew in the registry by the tool_windows list, keeping those that are FileHolders. A
 * write is matched to a holder by walking its path and asking the holder whether it holds that
 * end, not by comparing names.
 */
#include "shell/windows/window_holders.h"

#include "platform/file_names.h"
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
    // A form without a window casts to null and is skipped, as is a holder whose held_file is
    // empty.
    for (Form f : tool_windows)
        if (auto* w = dynamic_cast<FileHolder*>(windows.window(f)); w && !w->held_file().isEmpty())
            found.push_back(w);
    return found;
}

// Those whose file writing the output `output` changes: each window's path walked now
// beside the output.
std::vector<FileHolder*> holders_of(const WindowRegistry& windows, const platform::WalkEnd& output)
{
    std::vector<FileHolder*> found = holding(windows);
    std::erase_if(found, [&](const FileHolder* w) { return !w->holds(output); });
    return found;
}

}   // namespace

QStringList WindowHolders::held_files() const
{
    QStringList files;
    for (const FileHolder* w : holding(m_windows)) files << w->held_file();
    return files;
}

bool WindowHolders::may_replace_files(AnswerToken token, const PlannedWrites& writes,
                                      const QString& command)
{
    // Every planned path goes to each holder asked, so its question can name all the files the
    // command writes.
    const QStringList paths = paths_of(writes);
    for (const PlannedWrite& w : writes) {
        const std::optional<platform::WalkEnd> output =
            platform::walk_path(byte_path(w.path), platform::LastPart::keep);
        // A path that cannot be walked asks no holder.
        if (!output) continue;
        for (FileHolder* h : holders_of(m_windows, *output))
            if (!h->may_give_way(command, paths, w.does, token)) return false;
    }
    return true;
}

void WindowHolders::file_replaced(const Written& written, const platform::ReachedFolder& at,
                                  AnswerToken token)
{
    const std::string name = byte_path(platform::name_of(written.path));
    // The written name is looked up in the folder the write reached; an unreached folder ends the
    // call.
    const std::optional<platform::WalkEnd> output = at ? at.entry(name) : std::nullopt;
    if (!output) return;
    for (FileHolder* w : holders_of(m_windows, *output))
        w->take_replaced_file(at, name, written.file, token);
}

void WindowHolders::command_ended(AnswerToken token)
{
    // Every window, holding a file now or not: one it was asked over may be gone since.
    for (Form f : tool_windows)
        if (auto* w = dynamic_cast<FileHolder*>(m_windows.window(f))) w->command_ended(token);
}

}   // namespace shell
