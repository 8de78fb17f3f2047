#pragma once

#include "platform/file_identity.h"
#include "tests/support/fs_image.h"

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvantis_test {

// A removed file's inode number is free for the next new file: ext4 gives it out again
// at once. Nothing of the program holds a file open, so a row about identity sees its
// number come back.
struct NumberReuse {
    bool came_back = false;
    std::filesystem::path made;   // the entry that has the number
    std::string why;              // when it did not come back
};

// With `none`, every file system is taken to give no birth time, as some do (statx
// leaves STATX_BTIME out of what it gives).
inline void set_no_birth_times(bool none)
{
    if (!none) platform::set_file_id_seam({});
    else
        platform::set_file_id_seam([](platform::FileId& id) {
            id.born_known = false;
            id.born_s = 0;
            id.born_ns = 0;
        });
}

// Ends a test's stand-in for a file system without birth times however the test ends.
struct NoBirthTimesEnd {
    NoBirthTimesEnd() = default;
    NoBirthTimesEnd(const NoBirthTimesEnd&) = delete;
    NoBirthTimesEnd& operator=(const NoBirthTimesEnd&) = delete;
    ~NoBirthTimesEnd() { set_no_birth_times(false); }
};

// The kernel's clock tick, the grain of a birth time: files made further apart than this
// have different birth times.
inline void wait_past_a_tick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// After the entry numbered `number` was removed from `folder`: waits past a clock tick
// (so that what is made next is born later), then makes entries there with `make` (up
// to 5,000, for up to three seconds) until one gets the number, keeping the others until then so that
// each new one takes another free number. The entry with the number stays (`made`), the
// others go. Nothing of the program holds a removed file, so the number comes back
// unless another process on the file system took it meanwhile (tests run side by side),
// or the file system put the new entries elsewhere (ext4 spreads new folders over its
// groups): `why` says so.
inline NumberReuse bring_number_back(const std::filesystem::path& folder, ino_t number,
                                     const std::function<void(const std::filesystem::path&)>& make)
{
    wait_past_a_tick();
    NumberReuse r;
    std::vector<std::filesystem::path> made;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int i = 0; i < 5000 && std::chrono::steady_clock::now() < until; ++i) {
        const std::filesystem::path p = folder / (".number-" + std::to_string(i));
        make(p);
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            ADD_FAILURE() << "could not make " << p;
            break;
        }
        if (st.st_ino == number) {
            r.came_back = true;
            r.made = p;
            break;
        }
        made.push_back(p);
    }
    std::error_code ec;
    for (const std::filesystem::path& p : made) std::filesystem::remove_all(p, ec);
    if (!r.came_back)
        r.why = "the number " + std::to_string(number) + " freed in " + folder.string()
                + " did not come back: another process took it, or the file system put the new "
                  "entries elsewhere";
    return r;
}

// Runs the rows of a test that each need a removed entry's number to come back. A row's
// body makes its entries (in folders it makes itself: TempFolder, QTemporaryDir),
// removes one and brings its number back with bring_back(), and returns at once where
// the number did not come back; the row then runs again, its entries made anew, up to
// `attempts` times. The rows after it run whatever it did. end() skips the test naming
// the rows that never got their number back (none normally), after every row ran:
//
//     corvantis_test::NumberReuseRows reuse;
//     reuse.run_each(rows, [&](const Row& r) {   // or reuse.run("what", [&] {...})
//         corvantis_test::TempFolder dir;
//         ...make the entry in it, remove it...
//         const corvantis_test::NumberReuse back = reuse.bring_back(dir.path(), number, make);
//         if (!back.came_back) return;
//         ...check...
//     });
//     reuse.end();
//
// Files made anywhere on a file system take the lowest free numbers of its groups, so
// on a disk shared with other work (a build beside the tests writes its temporary
// files in /tmp) another process's file often takes the freed number first. As root
// the rows' temporary folders are therefore on a fresh ext4 image of the test's own
// while this lives (TMPDIR points there; the entries made before it stay where they
// are), where no other process makes files: the number comes back at once. A run whose
// folders are all on an image of its own already (CORVANTIS_TEST_FILE_SYSTEM) keeps
// them there.
class NumberReuseRows {
public:
    explicit NumberReuseRows(int attempts = 5) : m_attempts(attempts)
    {
        if (::geteuid() == 0 && !std::getenv("CORVANTIS_TEST_FILE_SYSTEM"))
            m_image = std::make_unique<FsImage>(FileSystem::ext4);
    }

    void run(const std::string& what, const std::function<void()>& body)
    {
        SCOPED_TRACE(what);
        std::string why;
        for (int attempt = 1; attempt <= m_attempts; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            m_missed.clear();
            body();
            if (m_missed.empty()) return;
            why = m_missed;
        }
        m_not_run += "\n" + what + " (" + std::to_string(m_attempts) + " attempts): " + why;
    }

    // run() for each of `rows` (each with its `what`), given the row.
    template <class Rows, class Body>
    void run_each(const Rows& rows, const Body& body)
    {
        for (const auto& row : rows) run(row.what, [&] { body(row); });
    }

    // bring_number_back, for the row running: where the number did not come back, the
    // row runs again.
    NumberReuse bring_back(const std::filesystem::path& folder, ino_t number,
                           const std::function<void(const std::filesystem::path&)>& make)
    {
        NumberReuse back = bring_number_back(folder, number, make);
        if (!back.came_back) m_missed = back.why;
        return back;
    }

    // The rows that could not run, one a line; empty when every row ran.
    const std::string& not_run() const { return m_not_run; }

    // Skips the test where a row could not run; call once every row ran.
    void end() const
    {
        if (!m_not_run.empty()) GTEST_SKIP() << "rows that could not run:" << m_not_run;
    }

    // Whether the rows' folders are on an image of the test's own, where no other
    // process takes a freed number.
    bool on_own_image() const { return m_image && m_image->made(); }

private:
    int m_attempts;
    std::string m_missed, m_not_run;
    std::unique_ptr<FsImage> m_image;
};

}   // namespace corvantis_test
