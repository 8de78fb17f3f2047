#pragma once

#include <string>

namespace platform {

// What open_for_append did, and what it leaves a writer that would give the run its
// own file instead.
enum class AppendEnd {
    opened,
    gives_way,     // nothing stands at the name: a new file may take it
    link,          // a link: a new file may take the name, what it leads to keeps its bytes
    other_names,   // a file with other names: a new file may take the name, they keep
                   // their bytes
    refused,       // anything else (no regular file, one that cannot be written or that
                   // changed meanwhile, a way that may not be followed): nothing is written
};

// Opens the regular file at `path` to append to it, never through a link at the name,
// never a FIFO or a device, never a file with other names (hard links), whose other
// names would change with it. The path is walked as every write walks it (walk_path):
// another user's link in a shared folder on the way is not followed. What the walk
// reached is looked at before anything is opened for writing, and only that entry is
// opened then, from the walk's own handle (a FIFO put at the name since is never
// opened, so a reader waiting on it stays waiting; where the system cannot reopen a
// handle, having no /proc, nothing is opened). The descriptor, or -1 with the reason in
// `why` and what is left in `end`, when given. The caller closes it.
int open_for_append(const std::string& path, std::string* why = nullptr, AppendEnd* end = nullptr);

// Whether open_for_append would add to what stands at `path` now: a regular file of one
// name, reached as it walks. Otherwise a writer that gives way makes a new file there.
bool appends_to(const std::string& path);

}   // namespace platform
