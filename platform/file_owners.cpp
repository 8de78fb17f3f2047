#include "platform/file_owners.h"

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A buffer for the reentrant lookups, grown while the entry does not fit.
template <typename Entry, typename Lookup>
bool look_up(Entry& entry, std::vector<char>& buffer, Lookup lookup)
{
    Entry* found = nullptr;
    int error = 0;
    while ((error = lookup(&entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    return error == 0 && found;
}

// The group `gid`'s entry, its strings in `buffer`; false when there is none.
bool group_entry(gid_t gid, struct group& g, std::vector<char>& buffer)
{
    return look_up(g, buffer, [gid](group* e, char* b, std::size_t n, group** f) {
        return ::getgrgid_r(gid, e, b, n, f);
    });
}

// Whether a user other than `me` lists the group `gid` among theirs, or has it as their
// own.
bool has_another_member(gid_t gid, uid_t me)
{
    std::vector<char> buffer(16384);
    struct group g {};
    if (group_entry(gid, g, buffer)) {
        std::vector<char> user_buffer(16384);
        for (char** name = g.gr_mem; name && *name; ++name) {
            struct passwd p {};
            const char* n = *name;
            const bool known =
                look_up(p, user_buffer, [n](passwd* e, char* b, std::size_t s, passwd** f) {
                    return ::getpwnam_r(n, e, b, s, f);
                });
            // A member no user answers to may be anyone.
            if (!known || p.pw_uid != me) return true;
        }
    }
    ::setpwent();
    bool other = false;
    struct passwd p {};
    passwd* found = nullptr;
    std::vector<char> user_buffer(16384);
    while (!other) {
        const int error = ::getpwent_r(&p, user_buffer.data(), user_buffer.size(), &found);
        if (error == ERANGE && user_buffer.size() < 1024 * 1024) {
            user_buffer.resize(user_buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found) break;
        other = p.pw_gid == gid && p.pw_uid != me;
    }
    ::endpwent();
    return other;
}

}   // namespace

bool is_own(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

std::optional<std::string> others_who_may_write(mode_t mode, gid_t group)
{
    if ((mode & S_IWOTH) != 0) return std::string("other users");
    if ((mode & S_IWGRP) != 0 && has_another_member(group, ::geteuid()))
        return "members of the group " + group_name(group);
    return std::nullopt;
}

std::string group_name(gid_t gid)
{
    std::vector<char> buffer(16384);
    struct group g {};
    if (group_entry(gid, g, buffer)) return g.gr_name;
    return std::to_string(gid);
}

}   // namespace platform
