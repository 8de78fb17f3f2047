#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace corvantis_test {

// A removed file's inode number is free for the next new file: ext4 gives it out again
// at once, unless a handle of the file is still open somewhere.
enum class NumberFate {
    held,        // an open handle holds the removed file with its number, and none got it
    came_back,   // an entry made since has the number
    neither,     // not held, and no entry made got it: the row cannot show anything
};

struct NumberReuse {
    NumberFate fate = NumberFate::neither;
    std::filesystem::path made;   // came_back: the entry that has the number
};

// After the entry numbered `number` was removed from `folder`: makes entries there with
// `make` (up to `tries`) until one gets the number, keeping the others until then so that
// each new one takes another free number. The entry with the number stays (`made`), the
// others go. Where `held` (an open handle, -1 for none) is the removed file itself with
// that number and no name left, no entry may get it: that is checked, and the fate is
// `held`.
inline NumberReuse bring_number_back(const std::filesystem::path& folder, ino_t number, int held,
                                     const std::function<void(const std::filesystem::path&)>& make,
                                     int tries = 300)
{
    struct stat h {};
    const bool holds = held >= 0 && ::fstat(held, &h) == 0 && h.st_ino == number && h.st_nlink == 0;
    NumberReuse r;
    std::vector<std::filesystem::path> made;
    for (int i = 0; i < tries; ++i) {
        const std::filesystem::path p = folder / (".number-" + std::to_string(i));
        make(p);
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            ADD_FAILURE() << "could not make " << p;
            break;
        }
        if (st.st_ino == number) {
            r = {NumberFate::came_back, p};
            break;
        }
        made.push_back(p);
    }
    std::error_code ec;
    for (const std::filesystem::path& p : made) std::filesystem::remove(p, ec);
    if (holds) {
        EXPECT_NE(r.fate, NumberFate::came_back) << "a held file's number went to " << r.made;
        return {NumberFate::held, r.made};
    }
    return r;
}

}   // namespace corvantis_test
