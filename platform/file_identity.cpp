#include "platform/file_identity.h"

#include <system_error>

#include <sys/stat.h>

namespace platform {
namespace {

// The folder that holds the entry `p` names, to look it up by: "." for a bare name.
std::filesystem::path holding_folder(const std::filesystem::path& p)
{
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

bool one_inode(const struct stat& x, const struct stat& y)
{
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}   // namespace

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b)
{
    if (a.filename() == b.filename()) {
        // The folders are followed through their links and mounts: a bind mount, or a
        // link to the folder, is the same folder.
        struct stat fa {
        }, fb{};
        const bool ka = ::stat(holding_folder(a).c_str(), &fa) == 0;
        const bool kb = ::stat(holding_folder(b).c_str(), &fb) == 0;
        if (ka && kb && one_inode(fa, fb)) return true;
        // A folder that is not there yet is one by its name, the parts that are there
        // followed.
        if (!ka || !kb) {
            std::error_code ea, eb;
            const auto ca = std::filesystem::weakly_canonical(holding_folder(a), ea);
            const auto cb = std::filesystem::weakly_canonical(holding_folder(b), eb);
            if (!ea && !eb && ca / a.filename() == cb / b.filename()) return true;
        }
    }
    struct stat ea {
    }, eb{};
    if (::lstat(a.c_str(), &ea) != 0 || ::lstat(b.c_str(), &eb) != 0) return false;
    // One entry with no other name: the names differ only as the folder lets them
    // (letter case), or one of them is a mount of the file itself. A hard link
    // has another name, which a rename over this one leaves as it was.
    return one_inode(ea, eb) && ea.st_nlink == 1;
}

}   // namespace platform
