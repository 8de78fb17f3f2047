#pragma once

#include "platform/safe_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Autosave of the source editors: numbered copies of an editor's text, written in
// turn at a fixed interval of 15-second ticks into the folder "autosave" beside the
// source, so that sources of the same name in two folders keep their copies apart.
// A text without a file, and a source whose folder takes no copy, use the folder
// "autosave" of the program's data folder.
//
// The copies exist for a crash, so the one written last is the last to go: each
// copy takes the number after the newest copy of its base on disk, whichever run of
// the program wrote that one, and a text that copy holds already is not copied again.
namespace platform {

// The most copies of one base the "Auto Save" command allows.
inline constexpr int autosave_max_copies = 10;

struct AutosaveState {
    int ticks = 0;   // 15-second ticks since the last copy was due
};

// The source's file name ("UNTITLED" for a text without a file) less a final
// extension `ext` (".asm", ".bas") in any letter case.
std::string autosave_base(std::string_view file_name, std::string_view ext);

// One tick; true when a copy is due, every `interval_minutes` x 4 ticks.
bool autosave_tick(AutosaveState& s, int interval_minutes);

// Copy `number` of `base`: base.autosaveN<ext>.
std::string autosave_copy_name(std::string_view base, int number, std::string_view ext);

// The number the next copy of `base` takes in `folder`: the one after the newest
// (by modification time, one in the future included) of the copies 1..`copies`
// there, 1 again after `copies`; 1 when there is none. Copies numbered above
// `copies` are left alone.
int next_autosave_number(const std::filesystem::path& folder, std::string_view base,
                         std::string_view ext, int copies);

// The folder "autosave" beside a source; for an empty source path (no file), the
// fallback.
std::filesystem::path autosave_folder(const std::filesystem::path& source,
                                      const std::filesystem::path& fallback);

// The mode and group of the copies of `source`: its own permission bits and group, so
// that a copy grants no more than the file, plus the owner's read and write so that
// the copies rotate and can be read back whatever the source's mode; 0600 and no group
// for a text without a file (an empty path) or a file whose mode cannot be read.
NewFileAccess autosave_mode(const std::filesystem::path& source);

// What became of a copy that was due.
struct AutosaveCopy {
    enum class End {
        written,   // `copy` was written
        kept,      // `copy`, the newest copy of the base, holds the text already
        nowhere,   // no folder took it: `why` holds a reason for each folder tried
    };
    End end = End::nowhere;
    // For `nowhere`, the copy the first folder would have taken.
    std::filesystem::path copy;
    // One sentence each, naming the copy that folder would have taken.
    std::vector<std::string> why;
    // For `written`, the folder the copy was written in, as the walk reached it, and the
    // copy written there.
    ReachedFolder at;
    HeldFile file;
};

// Writes the next copy of `base` into `folder` (created when missing, open to the user
// alone: 0700) as an output, never through a link, or into `fallback` when `folder`
// cannot take it. A folder is used only when it is the user's own and is reached
// through links that may be followed: another user's folder is passed over, as it
// would show them the copy and could give it their group. Everything in the folder is
// done within the handle the walk reached it by (walk_path). The copy has `access`
// (autosave_mode) from the start, an older copy at its name included; where its group
// cannot be set, the group's bits are dropped. A text the
// newest copy of its base there holds already is not written again: a copy of it
// would protect nothing and, in turn, replace an older copy (a crash's) that does.
// A copy whose time would not be later than that of every other copy of its base
// there (a clock set back) is dated just after the latest, so it is the newest for
// the next run too.
AutosaveCopy write_autosave(const std::filesystem::path& folder,
                            const std::filesystem::path& fallback, std::string_view base,
                            std::string_view ext, int copies, std::string_view text,
                            const NewFileAccess& access = {});

}   // namespace platform
