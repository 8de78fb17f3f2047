#include "module_fixture.h"

#include "tests/support/as_another_user.h"

#include <fstream>
#include <iterator>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t other_user = 65534;

std::string bytes(const QString& p)
{
    return QFile::encodeName(p).toStdString();
}

// Whether the file at `path` is mapped into this process: its code could run.
bool mapped(const QString& path)
{
    std::ifstream maps("/proc/self/maps");
    const std::string all{std::istreambuf_iterator<char>(maps), {}};
    return all.find(bytes(QFileInfo(path).canonicalFilePath())) != std::string::npos;
}

// A copy of the test module at `path`, with `mode`: a library of its own, apart from
// the one the fixture has loaded.
void copy_module(const QString& path, mode_t mode)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_TEST_MODULE), path)) << bytes(path);
    ASSERT_EQ(::chmod(bytes(path).c_str(), mode), 0) << bytes(path);
}

// A manifest names a library where another user could have put or changed it: another
// user's link in a sticky folder, another user's file or folder, a file or a folder
// others may write. Its code is never loaded, and the box says which and why; the
// user's own library, through the user's own link too, loads.
TEST_F(ModuleFixture, ALibraryAnotherUserCouldChangeIsNotLoadedAndTheBoxSaysWhy)
{
    const bool root = ::geteuid() == 0;
    const QString base = dir.filePath(QStringLiteral("libs/"));
    const QString shared = base + QStringLiteral("shared");
    const QString mine = base + QStringLiteral("mine/libmine.so");
    copy_module(mine, 0755);
    ASSERT_EQ(::chmod(bytes(base).c_str(), 0755), 0);
    QDir().mkpath(shared);
    ASSERT_EQ(::chmod(bytes(shared).c_str(), 01777), 0);
    ASSERT_EQ(::symlink(bytes(base + QStringLiteral("mine")).c_str(),
                        bytes(shared + QStringLiteral("/own")).c_str()),
              0);
    struct Row {
        const char* what;
        bool needs_root;
        std::function<QString()> make;   // the library's path as the manifest names it
        QString reason;                  // empty: it loads
    };
    const auto theirs = [&](const QString& path) {
        return ::lchown(bytes(path).c_str(), other_user, other_user) == 0;
    };
    const Row rows[] = {
        {"the user's own", false, [&] { return mine; }, {}},
        {"through the user's own link in a sticky folder",
         false,
         [&] { return shared + QStringLiteral("/own/libmine.so"); },
         {}},
        {"in a folder others may write", false,
         [&] {
             const QString lib = base + QStringLiteral("open/libopen.so");
             copy_module(lib, 0755);
             ::chmod(bytes(base + QStringLiteral("open")).c_str(), 0777);
             return lib;
         },
         QStringLiteral("other users may change the folder %1 on its way.")
             .arg(base + QStringLiteral("open"))},
        {"a file others may write", false,
         [&] {
             const QString lib = base + QStringLiteral("written/libwritten.so");
             copy_module(lib, 0775);
             return lib;
         },
         QStringLiteral("other users may change it.")},
        {"through another user's link in a sticky folder", true,
         [&] {
             // It leads to a library the user could have loaded: only the link is theirs.
             copy_module(base + QStringLiteral("linked/liblinked.so"), 0755);
             const QString link = shared + QStringLiteral("/mods");
             ::symlink(bytes(base + QStringLiteral("linked")).c_str(), bytes(link).c_str());
             EXPECT_TRUE(theirs(link));
             return link + QStringLiteral("/liblinked.so");
         },
         QStringLiteral("%1 is another user's link in a shared folder; it was not followed.")
             .arg(shared + QStringLiteral("/mods"))},
        {"another user's file", true,
         [&] {
             const QString lib = base + QStringLiteral("file/libtheirs.so");
             copy_module(lib, 0755);
             EXPECT_TRUE(theirs(lib));
             return lib;
         },
         QStringLiteral("it belongs to another user.")},
        {"in another user's folder", true,
         [&] {
             const QString lib = base + QStringLiteral("folder/libfolder.so");
             copy_module(lib, 0755);
             EXPECT_TRUE(theirs(base + QStringLiteral("folder")));
             return lib;
         },
         QStringLiteral("the folder %1 on its way belongs to another user.")
             .arg(base + QStringLiteral("folder"))},
    };
    int slot = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.needs_root && !root) continue;
        const QString library = r.make();
        const QString progid = QStringLiteral("Row.%1").arg(++slot);
        write_manifest(folder + QStringLiteral("/row%1.module").arg(slot), progid, library);
        configure({});   // a slot that fails keeps the object it held
        dialogs.clear_shown();
        configure({{1, progid.toLatin1().constData()}});
        if (r.reason.isEmpty()) {
            EXPECT_TRUE(modules.has_object(1));
            EXPECT_EQ(dialogs.messages(), QStringList());
            EXPECT_TRUE(mapped(library));
            continue;
        }
        EXPECT_FALSE(modules.has_object(1));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Could not establish connection with External "
                                             "Module 1.\r\nThe library %1 is not loaded: %2")
                                  .arg(library, r.reason)});
        EXPECT_FALSE(mapped(library)) << "its code was loaded";
    }
    if (!root)
        GTEST_SKIP() << "another user's link, file and folder take root to make: "
                        "only the user's own rows ran";
}

// A library root owns, in folders root owns, loads for any user.
TEST(ModuleLibrary, RootsLibraryLoadsForAnotherUser)
{
    if (::geteuid() != 0) {
        // The user's own loads above; a user's load of root's is a system library.
        Dl_info qt_core{};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &qt_core), 0);
        QString error;
        EXPECT_EQ(platform::load_module_symbol(QString::fromLocal8Bit(qt_core.dli_fname),
                                               "corvantis_module_create", &error),
                  nullptr);
        EXPECT_TRUE(error.contains(QStringLiteral("has no entry point"))) << bytes(error);
        return;
    }
    const std::optional<std::string> loaded = corvantis_test::in_child_as(other_user, [] {
        QString error;
        const void* entry = platform::load_module_symbol(QStringLiteral(CORVANTIS_TEST_MODULE),
                                                         "corvantis_module_create", &error);
        return entry ? std::string("loaded") : bytes(error);
    });
    ASSERT_TRUE(loaded.has_value()) << "the child as another user failed";
    EXPECT_EQ(*loaded, "loaded");
}

}   // namespace
