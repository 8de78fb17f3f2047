#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "basicedit/source_explorer_scan.h"
#include "core/app_identity.h"
#include "core/machine.h"
#include "debug/watch_list.h"
#include "platform/file_read.h"
#include "platform/module_loader.h"
#include "platform/settings_store.h"
#include "shell/files/basic_map.h"
#include "shell/files/file_access.h"
#include "shell/files/program_images.h"
#include "tests/debug/readers_folder.h"

#include <QString>
#include <QStringList>

// Every reader of a file that a user or a file names reaches it by the one walk every
// write makes: through the user's own links, never through another user's link in a
// shared (sticky) folder, at the name or in a folder on the way. Each reader was handed
// a path that passes such a link to the user's private folder and read the private file;
// it now reads nothing of it, and where it tells why, it names the link.
namespace {

namespace fs = std::filesystem;
using readers_test::Folder;

const std::string secret = "ZZPRIVATE";

// What a reader took from its file, and what it told.
struct Seen {
    std::string bytes;
    std::string told;
};

struct Reader {
    const char* name;
    // Reads its file(s) in the folder `at` ends with "/" as the program reads them.
    std::function<Seen(const std::string& at)> read;
};

// The private folder's files, each holding the secret where its reader looks.
void fill_private(const Folder& f, const fs::path& mine)
{
    fs::create_directories(mine);
    const std::string header = "; Compiled with: " + std::string(core::app_title) + " v"
                               + std::string(core::app_version) + "\r\n";
    const auto put = [&](const std::string& name, const std::string& bytes) {
        f.write((mine / name).lexically_relative(f.dir).string(), bytes);
        ::chmod((mine / name).c_str(), 0600);
    };
    put("prog.bas", "Dim " + secret + " As Integer\r\nEnd\r\n");
    put("prog.asm", "\tHALT ; " + secret + "\r\n");
    put("prog.obj", secret);
    put("prog.hex", ":020000005A5A4A\r\n:00000001FF\r\n");
    // A statement's line (its marker from the 25th column) and a variable's.
    put("prog.lst", header + "0001   0100" + std::string(13, ' ') + "; 1: Dim\r\n"
                        + ";       The address of '" + secret
                        + "' (integer) (global) is 0xFE00 (IX-2)\r\n");
    put("watch.dat", "file1|x|" + secret + ",1,0,0,\r\n");
    put("log.txt", "Simulation started at " + secret + ".\r\n");
    put("a.module", "progid=" + secret + "\r\nlibrary=/usr/lib/none.so\r\n");
    put("settings.ini", "[General]\r\nSecret=" + secret + "\r\n");
    ::chmod(mine.c_str(), 0700);
}

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> rows = {
        {"an editor's Open",
         [](const std::string& at) {
             const shell::Result<std::string> r =
                 shell::read_file_bytes(at + "prog.asm", shell::source_bound);
             return r ? Seen{*r.value, {}} : Seen{{}, r.message};
         }},
        {"Load Program of an OBJ file",
         [](const std::string& at) {
             core::Machine m;
             shell::LoadedProgram p;
             const shell::Result<int> r = shell::load_program_file(m, p, at + "prog.obj", 0);
             return r ? Seen{std::string(m.memory.begin(), m.memory.begin() + *r.value), {}}
                      : Seen{{}, r.message};
         }},
        {"Load Program of a HEX file",
         [](const std::string& at) {
             core::Machine m;
             shell::LoadedProgram p;
             const shell::Result<int> r = shell::load_program_file(m, p, at + "prog.hex", 0);
             // The HEX file's two bytes are "ZZ".
             return r ? Seen{std::string(m.memory.begin(), m.memory.begin() + 2) + "PRIVATE", {}}
                      : Seen{{}, r.message};
         }},
        {"the statement map's listing",
         [](const std::string& at) {
             const shell::BasicMap m = shell::build_basic_map(at + "prog.hex", at + "prog.bas");
             return Seen{m.basic_map_count() > 0 ? secret : std::string(), m.refusal};
         }},
        {"the watch list's listing",
         [](const std::string& at) {
             debug::WatchList w;
             w.program_file = at + "prog.hex";
             w.data_folder = at + "nowhere/";
             w.watch_build(debug::WatchSort::name, false);
             std::string names;
             for (const debug::WatchEntry& e : w.entries()) names += e.name;
             return Seen{names, {}};
         }},
        {"watch.dat",
         [](const std::string& at) {
             debug::WatchList w;
             w.program_file = "x";
             w.data_folder = at;
             w.watch_user_load();
             std::string names;
             for (const debug::WatchEntry& e : w.user_entries()) names += e.name;
             return Seen{names, w.user_refusal};
         }},
        {"an include the source explorer reads",
         [](const std::string& at) {
             std::string vars;
             for (const std::string& v :
                  basicedit::explorer_build("Include \"" + at + "prog.bas\"\r\n", "/nowhere/")
                      .explorer_vars)
                 vars += v;
             return Seen{vars, {}};
         }},
        {"the viewer's log (its head)",
         [](const std::string& at) {
             platform::FileRead r = platform::read_file_head(at + "log.txt", 1024);
             return Seen{r.bytes, r.why};
         }},
        {"the settings file",
         [](const std::string& at) {
             const platform::SettingsStore store(QString::fromStdString(at + "settings.ini"));
             std::string told;
             store.set_notice_sink([&told](const std::string& t) { told += t; });
             return Seen{store.get_setting("Secret", ""), told};
         }},
        {"a module manifest",
         [](const std::string& at) {
             const auto m = platform::find_module_manifest(QString::fromStdString(secret),
                                                           {QString::fromStdString(at)});
             return Seen{m ? m->progid.toStdString() : std::string(), {}};
         }},
    };
    return rows;
}

TEST(NamedReaders, EachReadsThroughTheUsersOwnLinksAndNeverThroughAnothersInASharedFolder)
{
    Folder f("corvantis_named_readers");
    const fs::path mine = f.dir / "mine";
    fill_private(f, mine);
    const fs::path shared = f.dir / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    fs::create_directory_symlink(mine, shared / "own");
    const bool root = ::geteuid() == 0;
    if (root) {
        fs::create_directory_symlink(mine, shared / "theirs");
        ASSERT_EQ(::lchown((shared / "theirs").c_str(), 65534, 65534), 0);
    }
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        // The user's own link in the shared folder is followed: the reader reads.
        EXPECT_NE(r.read((shared / "own").string() + "/").bytes.find(secret), std::string::npos)
            << "the reader did not read its file through the user's own link";
        if (!root) continue;
        const Seen seen = r.read((shared / "theirs").string() + "/");
        EXPECT_EQ(seen.bytes.find(secret), std::string::npos);
        if (!seen.told.empty()) {
            EXPECT_NE(seen.told.find((shared / "theirs").string()
                                     + " is another user's link in a shared folder; it was "
                                       "not followed."),
                      std::string::npos)
                << seen.told;
        }
    }
    if (!root) GTEST_SKIP() << "another user's link takes root to make: only the own-link rows ran";
}

}   // namespace
