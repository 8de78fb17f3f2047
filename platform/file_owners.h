#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

// Who besides the user may change a file or folder: the one rule the save's way and the
// module loader read.
namespace platform {

// The user or root: an entry of theirs only they could have put there.
bool is_own(uid_t owner);

// Who other than the user (and root) may write an entry of `mode` held by the group
// `group`: "other users" where the others' write bit is set; "members of the group
// <name>" where the group's is and the group has a member other than the user (a user
// who lists it, or has it as their own group). A group with no member but the user, as
// where each user has a group of their own, is the user's. None where no one else may.
std::optional<std::string> others_who_may_write(mode_t mode, gid_t group);

// The name of the group `gid`; its number where it has none.
std::string group_name(gid_t gid);

}   // namespace platform
