#include "platform/path_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The data folder's missing parents were made by name (QDir::mkpath), following any
// link on the way, another user's in a shared folder too. Each missing folder is made
// within the one above as the walk reached it: the user's own links are followed, a
// link the protected-symlinks rule refuses is not, and what is no folder stops it.
TEST(PathWalk, MissingFoldersAreMadeEachWithinTheFolderAboveAsTheWalkReachedIt)
{
    enum class Setup { none, own_link, file_on_the_way, existing, others_link };
    struct Case {
        const char* what;
        Setup setup;
        const char* made;      // the folder asked for, below the test's folder
        const char* reached;   // where it then stands; none: nothing made
    };
    const Case cases[] = {
        {"every folder missing", Setup::none, "a/b/c", "a/b/c"},
        {"a path ending in a slash", Setup::none, "a/b/", "a/b"},
        {"through the user's own folder link", Setup::own_link, "ln/x/y", "real/x/y"},
        {"a folder that is there", Setup::existing, "real", "real"},
        {"a file on the way", Setup::file_on_the_way, "f/x", nullptr},
        // Last: only root may give a link to another user.
        {"through another user's link in a shared folder", Setup::others_link, "shared/ln/x",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvantis_test::TempFolder dir;
        const fs::path d = dir.path();
        switch (c.setup) {
        case Setup::none: break;
        case Setup::own_link:
            fs::create_directory(d / "real");
            fs::create_directory_symlink("real", d / "ln");
            break;
        case Setup::existing: fs::create_directory(d / "real"); break;
        case Setup::file_on_the_way: std::ofstream(d / "f") << "a file"; break;
        case Setup::others_link:
            if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
            fs::create_directory(d / "real");
            fs::create_directory(d / "shared");
            ASSERT_EQ(::chmod((d / "shared").c_str(), 01777), 0);
            fs::create_directory_symlink(d / "real", d / "shared" / "ln");
            ASSERT_EQ(::lchown((d / "shared" / "ln").c_str(), 4242, 4242), 0);
            break;
        }
        std::string why;
        EXPECT_EQ(platform::make_folders(d / c.made, 0777, &why), c.reached != nullptr) << why;
        if (c.reached) {
            EXPECT_TRUE(fs::is_directory(d / c.reached));
            continue;
        }
        EXPECT_FALSE(why.empty());
        if (c.setup == Setup::others_link) {
            EXPECT_TRUE(fs::is_empty(d / "real"));
        }
    }
}

}   // namespace
