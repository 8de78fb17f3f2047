#include "module_fixture.h"

#include "platform/path_walk.h"
#include "tests/support/as_another_user.h"
#include "tests/support/btrfs_tmpdir.h"
#include "tests/support/fake_accounts.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sched.h>
#include <pwd.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// The folder the RUNPATH and RPATH variants name is one for every test run at once: while
// it lives, no other test that holds one uses it.
class SearchFolderLock {
public:
    SearchFolderLock()
        : m_fd(::open(CORVANTIS_SEARCH_FOLDER ".lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~SearchFolderLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    SearchFolderLock(const SearchFolderLock&) = delete;
    SearchFolderLock& operator=(const SearchFolderLock&) = delete;

private:
    int m_fd;
};

// Whether the system's loader holds a library it gives for the bare name `name`.
bool held_by_loader(const QString& name)
{
    void* held = ::dlopen(bytes(name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (held) ::dlclose(held);
    return held != nullptr;
}

// A copy of the test module (or of `from`) at `path`, with `mode`, in a folder only the
// user may write: a library of its own, apart from the one the fixture has loaded.
void copy_module(const QString& path, mode_t mode,
                 const QString& from = QStringLiteral(CORVANTIS_TEST_MODULE))
{
    const QString folder = QFileInfo(path).path();
    QDir().mkpath(folder);
    ASSERT_EQ(::chmod(bytes(folder).c_str(), 0755), 0) << bytes(folder);
    ASSERT_TRUE(QFile::copy(from, path)) << bytes(from) << " to " << bytes(path);
    ASSERT_EQ(::chmod(bytes(path).c_str(), mode), 0) << bytes(path);
}

// Whether no one but the user or root could change the folders from `path` up: the
// rows that name a folder below it say why they are refused by that folder alone.
bool private_way(QString path)
{
    for (;;) {
        struct stat st {};
        if (::stat(bytes(path).c_str(), &st) != 0) return false;
        if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) return false;
        if (path == QStringLiteral("/")) return true;
        path = QFileInfo(path).path();
    }
}

// Skips the test, naming the rows that could not run here, where there are any.
void skip_rows_not_run(const QStringList& skipped)
{
    if (!skipped.isEmpty())
        GTEST_SKIP() << "these rows need root (another user's files, groups of the test's own) "
                        "or a build folder the user may write and only the user or root may "
                        "change, and did not run: "
                     << bytes(skipped.join(QStringLiteral("; ")));
}

// What a row's load shows: with no `reason`, the module connected with no box, its library
// mapped and so its `dependency` (unless the loader held that already); else the box
// with the reason, and neither mapped.
void expect_load(ModuleFixture& t, const QString& library, const QString& reason,
                 const QString& dependency, bool dependency_held = false)
{
    const std::string shown = bytes(t.dialogs.messages().join(QStringLiteral("\n")));
    if (reason.isEmpty()) {
        EXPECT_TRUE(t.modules.has_object(1));
        EXPECT_EQ(shown, "");
        EXPECT_TRUE(mapped(library));
        if (!dependency.isEmpty() && !dependency_held) {
            EXPECT_TRUE(mapped(dependency)) << bytes(dependency);
        }
        return;
    }
    EXPECT_FALSE(t.modules.has_object(1));
    EXPECT_EQ(shown, bytes(QStringLiteral("Could not establish connection with External "
                                          "Module 1.\r\nThe library %1 is not loaded: %2")
                               .arg(library, reason)));
    EXPECT_FALSE(mapped(library)) << "its code was loaded";
    if (!dependency.isEmpty()) {
        EXPECT_FALSE(mapped(dependency)) << "the code of " << bytes(dependency) << " was loaded";
    }
}

// The groups of the rows, the user's accounts aside: one with a member besides the user,
// and one whose only member is the user, as where each user has a group of their own.
constexpr gid_t shared_group = 64101, own_group = 64102;

// A manifest names a library where another user could have put or changed it, or whose
// own libraries come from such a place: another user's link in a sticky folder, another
// user's file or folder, a file or a folder others may write (all other users, or a group
// with a member besides the user), a RUNPATH or RPATH into a folder another user owns or
// others may write or make. Its code is never loaded, and the box says which and why,
// naming who else may change it; the user's own library, through the user's own link too,
// in a folder or a file a group with no member but the user may write, and with its own
// library beside it, loads.
void another_users_library_rows(ModuleFixture& t)
{
    const SearchFolderLock search_folder_lock;
    const bool root = ::geteuid() == 0;
    const struct passwd* me = ::getpwuid(::geteuid());
    const corvantis_test::FakeAccounts accounts(
        {"corvfake_other:x:64999:64101::/nonexistent:/usr/sbin/nologin"},
        {"corvfake_shared:x:64101:corvfake_other",
         "corvfake_own:x:64102:" + std::string(me ? me->pw_name : "")});
    const bool groups = accounts.made();
    const QString base = t.dir.filePath(QStringLiteral("libs/"));
    const QString shared = base + QStringLiteral("shared");
    const QString mine = base + QStringLiteral("mine/libmine.so");
    copy_module(mine, 0755);
    ASSERT_EQ(::chmod(bytes(base).c_str(), 0755), 0);
    QDir().mkpath(shared);
    ASSERT_EQ(::chmod(bytes(shared).c_str(), 01777), 0);
    ASSERT_EQ(::symlink(bytes(base + QStringLiteral("mine")).c_str(),
                        bytes(shared + QStringLiteral("/own")).c_str()),
              0);
    // The folder the RUNPATH and RPATH variants name, below one the rows make too.
    const QString search = QStringLiteral(CORVANTIS_SEARCH_FOLDER);
    const QString libs = search + QStringLiteral("/libs");
    const QString dep_name = QFileInfo(QStringLiteral(CORVANTIS_TEST_DEP)).fileName();
    const QString build_folder = QFileInfo(search).path();
    const bool search_runs =
        private_way(build_folder) && ::access(bytes(build_folder).c_str(), W_OK | X_OK) == 0;
    struct Row {
        const char* what;
        bool runs;                       // false: it needs what this run has not
        std::function<QString()> make;   // the library's path as the manifest names it
        QString reason;                  // empty: it loads
        QString dependency;              // a library of its own: mapped when it loads
    };
    const auto theirs = [&](const QString& path) {
        return ::lchown(bytes(path).c_str(), other_user, other_user) == 0;
    };
    // The two folders made anew, `libs` with the library the variants need; none there
    // without `libs_mode`.
    const auto search_folders = [&](mode_t search_mode, std::optional<mode_t> libs_mode,
                                    uid_t libs_owner, gid_t libs_group) {
        QDir(search).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(search));
        EXPECT_EQ(::chmod(bytes(search).c_str(), search_mode), 0);
        if (!libs_mode) return;
        EXPECT_TRUE(QDir().mkpath(libs));
        EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_TEST_DEP), libs + "/" + dep_name));
        EXPECT_EQ(::chmod(bytes(libs).c_str(), *libs_mode), 0);
        EXPECT_EQ(::chown(bytes(libs).c_str(), libs_owner, libs_group), 0);
    };
    // A copy of a variant in the user's own folder, its folders made as `search_folders`:
    // `libs` is the group's of the same number as its owner unless another is given.
    const auto variant = [&](const char* built, const QString& name, mode_t search_mode,
                             std::optional<mode_t> libs_mode, uid_t libs_owner = ::geteuid(),
                             std::optional<gid_t> libs_group = std::nullopt) {
        return [=, &search_folders] {
            search_folders(search_mode, libs_mode, libs_owner, libs_group.value_or(libs_owner));
            const QString lib = base + QStringLiteral("variants/") + name;
            copy_module(lib, 0755, QString::fromUtf8(built));
            return lib;
        };
    };
    const QString theirs_dep = libs + "/" + dep_name;
    // A copy of the test module in the folder `folder` of `base`, with the modes given, the
    // folder (`folder_grouped`) or the file held by the group `group`.
    const auto in_group = [&](const char* folder, mode_t folder_mode, mode_t file_mode,
                              bool folder_grouped, gid_t group) {
        return [=] {
            const QString at = base + QLatin1String(folder);
            const QString lib = at + QStringLiteral("/lib") + QLatin1String(folder) + ".so";
            copy_module(lib, file_mode);
            const QString grouped = folder_grouped ? at : lib;
            EXPECT_EQ(::chown(bytes(grouped).c_str(), ::geteuid(), group), 0);
            EXPECT_EQ(::chmod(bytes(at).c_str(), folder_mode), 0);
            EXPECT_EQ(::chmod(bytes(lib).c_str(), file_mode), 0);
            return lib;
        };
    };
    const Row rows[] = {
        {"the user's own", true, [&] { return mine; }, {}, {}},
        {"through the user's own link in a sticky folder",
         true,
         [&] { return shared + QStringLiteral("/own/libmine.so"); },
         {},
         {}},
        // First of those with a library of its own: the loader holds that one from then on.
        {"with its own library beside it, found through $ORIGIN",
         true,
         [&] {
             const QString lib = base + QStringLiteral("origin/liborigin.so");
             copy_module(lib, 0755, QStringLiteral(CORVANTIS_ORIGIN_MODULE));
             EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_TEST_DEP),
                                     base + QStringLiteral("origin/") + dep_name));
             return lib;
         },
         {},
         base + QStringLiteral("origin/") + dep_name},
        {"in a folder others may write",
         true,
         [&] {
             const QString lib = base + QStringLiteral("open/libopen.so");
             copy_module(lib, 0755);
             ::chmod(bytes(base + QStringLiteral("open")).c_str(), 0777);
             return lib;
         },
         QStringLiteral("other users may change the folder %1 on its way.")
             .arg(base + QStringLiteral("open")),
         {}},
        {"in a folder a group with a member besides the user may write",
         groups,
         in_group("group", 0775, 0755, true, shared_group),
         QStringLiteral("members of the group corvfake_shared may change the folder %1 on its "
                        "way.")
             .arg(base + QStringLiteral("group")),
         {}},
        {"in a folder a group with no member but the user may write",
         groups,
         in_group("owngroup", 0775, 0755, true, own_group),
         {},
         {}},
        {"a file others may write",
         true,
         [&] {
             const QString lib = base + QStringLiteral("written/libwritten.so");
             copy_module(lib, 0777);
             return lib;
         },
         QStringLiteral("other users may change it."),
         {}},
        {"a file a group with a member besides the user may write",
         groups,
         in_group("grouped", 0755, 0664, false, shared_group),
         QStringLiteral("members of the group corvfake_shared may change it."),
         {}},
        {"a file a group with no member but the user may write",
         groups,
         in_group("owngrouped", 0755, 0664, false, own_group),
         {},
         {}},
        {"with a RUNPATH into the user's own folder",
         search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("libownpath.so"), 0755, 0755),
         {},
         {}},
        {"with a RUNPATH into the user's own folder in a sticky folder",
         search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("libstickypath.so"), 01777, 0755),
         {},
         {}},
        {"with a RUNPATH into another user's folder", root && search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("librunpath.so"), 0755, 0755, other_user),
         QStringLiteral("its RUNPATH names the folder %1, which belongs to another user.")
             .arg(libs),
         theirs_dep},
        {"with an RPATH into another user's folder", root && search_runs,
         variant(CORVANTIS_RPATH_MODULE, QStringLiteral("librpath.so"), 0755, 0755, other_user),
         QStringLiteral("its RPATH names the folder %1, which belongs to another user.").arg(libs),
         theirs_dep},
        {"with a RUNPATH into a folder others may write", search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("libopenpath.so"), 0755, 0777),
         QStringLiteral("its RUNPATH names the folder %1, which other users may change.").arg(libs),
         theirs_dep},
        {"with an RPATH into a sticky folder others may write", search_runs,
         variant(CORVANTIS_RPATH_MODULE, QStringLiteral("libstickyrpath.so"), 0755, 01777),
         QStringLiteral("its RPATH names the folder %1, which other users may change.").arg(libs),
         theirs_dep},
        {"with a RUNPATH into a folder a group with a member besides the user may write",
         groups && search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("libgrouppath.so"), 0755, 0775,
                 ::geteuid(), shared_group),
         QStringLiteral("its RUNPATH names the folder %1, which members of the group "
                        "corvfake_shared may change.")
             .arg(libs),
         theirs_dep},
        {"with a RUNPATH into a folder a group with no member but the user may write",
         groups && search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("libowngrouppath.so"), 0755, 0775,
                 ::geteuid(), own_group),
         {},
         {}},
        {"with a RUNPATH into a folder on a way others may write", search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("libwaypath.so"), 0777, 0755),
         QStringLiteral("its RUNPATH names the folder %1, and other users may change the "
                        "folder %2 on its way.")
             .arg(libs, search),
         theirs_dep},
        {"with a RUNPATH into a folder not there, which others may make",
         search_runs,
         variant(CORVANTIS_RUNPATH_MODULE, QStringLiteral("libmissing.so"), 01777, {}),
         QStringLiteral("its RUNPATH names the folder %1, which is not there, and other users "
                        "may change the folder %2 on its way.")
             .arg(libs, search),
         {}},
        {"through another user's link in a sticky folder",
         root,
         [&] {
             // It leads to a library the user could have loaded: only the link is theirs.
             copy_module(base + QStringLiteral("linked/liblinked.so"), 0755);
             const QString link = shared + QStringLiteral("/mods");
             ::symlink(bytes(base + QStringLiteral("linked")).c_str(), bytes(link).c_str());
             EXPECT_TRUE(theirs(link));
             return link + QStringLiteral("/liblinked.so");
         },
         QStringLiteral("%1 is another user's link in a shared folder; it was not followed.")
             .arg(shared + QStringLiteral("/mods")),
         {}},
        {"another user's file",
         root,
         [&] {
             const QString lib = base + QStringLiteral("file/libtheirs.so");
             copy_module(lib, 0755);
             EXPECT_TRUE(theirs(lib));
             return lib;
         },
         QStringLiteral("it belongs to another user."),
         {}},
        {"in another user's folder",
         root,
         [&] {
             const QString lib = base + QStringLiteral("folder/libfolder.so");
             copy_module(lib, 0755);
             EXPECT_TRUE(theirs(base + QStringLiteral("folder")));
             return lib;
         },
         QStringLiteral("the folder %1 on its way belongs to another user.")
             .arg(base + QStringLiteral("folder")),
         {}},
    };
    QStringList skipped;
    int slot = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (!r.runs) {
            skipped << QLatin1String(r.what);
            continue;
        }
        const QString library = r.make();
        // The loader gives a name it holds from an earlier load (an earlier test in this
        // process) and maps nothing for it.
        const bool dependency_held =
            !r.dependency.isEmpty() && held_by_loader(QFileInfo(r.dependency).fileName());
        const QString progid = QStringLiteral("Row.%1").arg(++slot);
        ModuleFixture::write_manifest(t.folder + QStringLiteral("/row%1.module").arg(slot), progid,
                                      library);
        t.configure({});   // a slot that fails keeps the object it held
        t.dialogs.clear_shown();
        t.configure({{1, progid.toLatin1().constData()}});
        expect_load(t, library, r.reason, r.dependency, dependency_held);
    }
    QDir(search).removeRecursively();
    skip_rows_not_run(skipped);
}

TEST_F(ModuleFixture, ALibraryAnotherUserCouldChangeIsNotLoadedAndTheBoxSaysWhy)
{
    another_users_library_rows(*this);
}

// Whether the file at `path` now, and not one removed from there, is mapped into this
// process: a mapping of its number under its name as it is now.
bool mapped_as_it_is_now(const QString& path)
{
    struct stat st {};
    if (::stat(bytes(path).c_str(), &st) != 0) return false;
    std::ifstream maps("/proc/self/maps");
    const std::string name = bytes(QFileInfo(path).canonicalFilePath());
    for (std::string line; std::getline(maps, line);) {
        unsigned long long inode = 0;
        int name_at = 0;
        if (std::sscanf(line.c_str(), "%*s %*s %*s %*s %llu %n", &inode, &name_at) == 1
            && inode == st.st_ino && line.substr(static_cast<std::size_t>(name_at)) == name)
            return true;
    }
    return false;
}

// The file at a library's path is replaced after it loaded (the user built it again): the
// system's loader holds the first by that name, yet the new file is what loads, never the
// first taken for it.
void replaced_library_row(ModuleFixture& t)
{
    const QString library = t.dir.filePath(QStringLiteral("libs/rebuilt/librebuilt.so"));
    copy_module(library, 0755);
    ModuleFixture::write_manifest(t.folder + QStringLiteral("/first.module"),
                                  QStringLiteral("Row.First"), library);
    ModuleFixture::write_manifest(t.folder + QStringLiteral("/second.module"),
                                  QStringLiteral("Row.Second"), library);
    t.configure({{1, "Row.First"}});
    ASSERT_TRUE(t.modules.has_object(1));
    ASSERT_TRUE(QFile::remove(library));
    copy_module(library, 0755);
    t.dialogs.clear_shown();
    t.configure({{2, "Row.Second"}});
    EXPECT_TRUE(t.modules.has_object(2));
    EXPECT_EQ(bytes(t.dialogs.messages().join(QStringLiteral("\n"))), "");
    EXPECT_TRUE(mapped_as_it_is_now(library)) << "the new file is not mapped";
}

TEST_F(ModuleFixture, ALibraryReplacedSinceItLoadedIsNotTakenForTheOneLoaded)
{
    replaced_library_row(*this);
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

// A copy of the named module at `path`, in a folder only the user may write, that needs
// the library `needed` (a bare name or a path) where it needed the name its own library
// gives itself.
void copy_needing(const QString& path, const std::string& needed)
{
    copy_module(path, 0755, QStringLiteral(CORVANTIS_NAMED_MODULE));
    std::string all;
    {
        std::ifstream in(bytes(path), std::ios::binary);
        all.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string old_name = CORVANTIS_NAMED_DEP_NAME;
    const std::size_t at = all.find(old_name + '\0');
    ASSERT_NE(at, std::string::npos) << "no " << old_name << " in " << bytes(path);
    ASSERT_LE(needed.size(), old_name.size()) << needed;
    all.replace(at, old_name.size(), needed + std::string(old_name.size() - needed.size(), '\0'));
    std::ofstream out(bytes(path), std::ios::binary | std::ios::trunc);
    out << all;
    ASSERT_TRUE(out.flush()) << bytes(path);
}

// A module needs a library where another user could have put or changed it, or one named
// so that the loader looks for it from the folder the program runs in: the module's code is
// never loaded, nor the library's, and the box names the library, where the loader would
// take it from, and why. One the user keeps as the module itself loads with it.
void needed_library_rows(ModuleFixture& t)
{
    const SearchFolderLock search_folder_lock;
    const bool root = ::geteuid() == 0;
    const QString base = t.dir.filePath(QStringLiteral("needs/"));
    ASSERT_TRUE(QDir().mkpath(base));
    ASSERT_EQ(::chmod(bytes(base).c_str(), 0755), 0);
    const QString search = QStringLiteral(CORVANTIS_SEARCH_FOLDER);
    const QString libs = search + QStringLiteral("/libs");
    const QString build_folder = QFileInfo(search).path();
    const bool search_runs =
        private_way(build_folder) && ::access(bytes(build_folder).c_str(), W_OK | X_OK) == 0;
    // The named library as `path`, its folder made with `mode`, the file with `file_mode`.
    const auto place = [](const QString& path, mode_t mode, mode_t file_mode = 0755) {
        const QString folder = QFileInfo(path).path();
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_NAMED_DEP), path)) << bytes(path);
        EXPECT_EQ(::chmod(bytes(path).c_str(), file_mode), 0);
        EXPECT_EQ(::chmod(bytes(folder).c_str(), mode), 0);
    };
    const auto theirs = [](const QString& path) {
        EXPECT_EQ(::lchown(bytes(path).c_str(), other_user, other_user), 0) << bytes(path);
    };
    struct Row {
        const char* what;
        bool runs;   // false: it needs what this run has not
        // Makes what the module in the folder given needs; gives the name it needs it by.
        std::function<std::string(const QString&)> make;
        QString reason;       // empty: it loads
        QString dependency;   // the file the loader would map for it
    };
    const QString cwd = base + QStringLiteral("cwd");
    // The loader holds a bare name it mapped for the rest of the process: each run of the
    // rows (on another file system too) names its own.
    static int runs = 0;
    const QString run = QString::number(++runs);
    const auto so = [&run](const char* stem) { return QLatin1String(stem) + run + ".so"; };
    const Row rows[] = {
        {"a bare name beside it",
         true,
         [&](const QString& own) {
             place(own + "/" + so("libdep_own"), 0755);
             return bytes(so("libdep_own"));
         },
         {},
         base + "1/" + so("libdep_own")},
        {"a bare name beside it, another user's file", root,
         [&](const QString& own) {
             place(own + "/" + so("libdep_theirs"), 0755);
             theirs(own + "/" + so("libdep_theirs"));
             return bytes(so("libdep_theirs"));
         },
         QStringLiteral("it needs the library %1, which is %2: it belongs to another user.")
             .arg(so("libdep_theirs"), base + "2/" + so("libdep_theirs")),
         base + "2/" + so("libdep_theirs")},
        {"a bare name beside it, a file others may write", true,
         [&](const QString& own) {
             place(own + "/" + so("libdep_open"), 0755, 0777);
             return bytes(so("libdep_open"));
         },
         QStringLiteral("it needs the library %1, which is %2: other users may change it.")
             .arg(so("libdep_open"), base + "3/" + so("libdep_open")),
         base + "3/" + so("libdep_open")},
        {"a relative name with a slash, there from the folder the program runs in", true,
         [&](const QString&) {
             place(cwd + QStringLiteral("/dd/libdep_rel.so"), 0755);
             return std::string("dd/libdep_rel.so");
         },
         QStringLiteral("it needs the library dd/libdep_rel.so, which the system's loader would "
                        "look for from the folder the program runs in."),
         cwd + QStringLiteral("/dd/libdep_rel.so")},
        {"an absolute name into the user's own folder",
         true,
         [&](const QString&) {
             place(base + QStringLiteral("abs_own/libdep_abs_own.so"), 0755);
             return bytes(base + QStringLiteral("abs_own/libdep_abs_own.so"));
         },
         {},
         base + QStringLiteral("abs_own/libdep_abs_own.so")},
        {"an absolute name into another user's folder", root,
         [&](const QString&) {
             place(base + QStringLiteral("abs_theirs/libdep_abs_theirs.so"), 0755);
             theirs(base + QStringLiteral("abs_theirs"));
             return bytes(base + QStringLiteral("abs_theirs/libdep_abs_theirs.so"));
         },
         QStringLiteral("it needs the library %1: the folder %2 on its way belongs to another "
                        "user.")
             .arg(base + QStringLiteral("abs_theirs/libdep_abs_theirs.so"),
                  base + QStringLiteral("abs_theirs")),
         base + QStringLiteral("abs_theirs/libdep_abs_theirs.so")},
        {"an absolute name into a folder others may write", true,
         [&](const QString&) {
             place(base + QStringLiteral("abs_open/libdep_abs_open.so"), 0777);
             return bytes(base + QStringLiteral("abs_open/libdep_abs_open.so"));
         },
         QStringLiteral("it needs the library %1: other users may change the folder %2 on its "
                        "way.")
             .arg(base + QStringLiteral("abs_open/libdep_abs_open.so"),
                  base + QStringLiteral("abs_open")),
         base + QStringLiteral("abs_open/libdep_abs_open.so")},
        {"an absolute name not there, in a sticky folder others may write",
         true,
         [&](const QString&) {
             EXPECT_TRUE(QDir().mkpath(base + QStringLiteral("abs_sticky")));
             EXPECT_EQ(::chmod(bytes(base + QStringLiteral("abs_sticky")).c_str(), 01777), 0);
             return bytes(base + QStringLiteral("abs_sticky/libdep_later.so"));
         },
         QStringLiteral("it needs the library %1: it is not there, and other users may change "
                        "the folder %2 on its way.")
             .arg(base + QStringLiteral("abs_sticky/libdep_later.so"),
                  base + QStringLiteral("abs_sticky")),
         {}},
        {"a library it needs that needs a file others may write beside it", true,
         [&](const QString&) {
             copy_needing(base + QStringLiteral("chain/libmid.so"), bytes(so("libleaf_open")));
             place(base + "chain/" + so("libleaf_open"), 0755, 0777);
             return bytes(base + QStringLiteral("chain/libmid.so"));
         },
         QStringLiteral("it needs the library %1: it needs the library %2, which is %3: other "
                        "users may change it.")
             .arg(base + QStringLiteral("chain/libmid.so"), so("libleaf_open"),
                  base + "chain/" + so("libleaf_open")),
         base + QStringLiteral("chain/libmid.so")},
        {"a library it needs with a RUNPATH into a folder others may write", search_runs,
         [&](const QString&) {
             QDir(search).removeRecursively();
             EXPECT_TRUE(QDir().mkpath(libs));
             EXPECT_EQ(::chmod(bytes(search).c_str(), 0755), 0);
             EXPECT_EQ(::chmod(bytes(libs).c_str(), 0777), 0);
             copy_module(base + QStringLiteral("withpath/librunpathdep.so"), 0755,
                         QStringLiteral(CORVANTIS_RUNPATH_MODULE));
             return bytes(base + QStringLiteral("withpath/librunpathdep.so"));
         },
         QStringLiteral("it needs the library %1: its RUNPATH names the folder %2, which other "
                        "users may change.")
             .arg(base + QStringLiteral("withpath/librunpathdep.so"), libs),
         base + QStringLiteral("withpath/librunpathdep.so")},
    };
    QStringList skipped;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ++n;
        if (!r.runs) {
            skipped << QLatin1String(r.what);
            continue;
        }
        const QString own = base + QString::number(n);
        const std::string needed = r.make(own);
        const QString library = own + QStringLiteral("/libneeds.so");
        copy_needing(library, needed);
        const QString progid = QStringLiteral("Needs.%1").arg(n);
        ModuleFixture::write_manifest(t.folder + QStringLiteral("/needs%1.module").arg(n), progid,
                                      library);
        t.configure({});
        t.dialogs.clear_shown();
        {
            // The folder the program runs in holds what a relative name names.
            const QString before = QDir::currentPath();
            QDir().mkpath(cwd);
            ASSERT_TRUE(QDir::setCurrent(cwd));
            t.configure({{1, progid.toLatin1().constData()}});
            ASSERT_TRUE(QDir::setCurrent(before));
        }
        expect_load(t, library, r.reason, r.dependency);
    }
    QDir(search).removeRecursively();
    skip_rows_not_run(skipped);
}

TEST_F(ModuleFixture, ALibraryAModuleNeedsIsLoadedOnlyWhereTheModuleWouldBe)
{
    needed_library_rows(*this);
}

// What a process started with `ld_library_path` as LD_LIBRARY_PATH says of loading the
// library at `library`: "loaded", or the reason; else what went wrong with the process.
std::string loaded_with_library_path(const QString& library, const QString& ld_library_path)
{
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), ld_library_path);
    check.setProcessEnvironment(environment);
    check.start(QStringLiteral(CORVANTIS_MODULE_LOAD_CHECK), {library});
    if (!check.waitForFinished(60000) || check.exitStatus() != QProcess::NormalExit
        || check.exitCode() != 0)
        return "the check did not end well: " + check.readAllStandardError().toStdString();
    return check.readAllStandardOutput().toStdString();
}

// The system's loader looks for a bare name in the folders LD_LIBRARY_PATH names before a
// library's RUNPATH folders (after its RPATH ones): those folders pass the rule of a
// RUNPATH's, and a library found in them is walked as one found there. Where no bare name
// is looked for, the variable plays no part. It is read when a process starts: each row
// loads in a process of its own.
TEST_F(ModuleFixture, TheFoldersOfLdLibraryPathPassTheRuleWhereTheLoaderLooksInThem)
{
    const bool root = ::geteuid() == 0;
    const QString base = dir.filePath(QStringLiteral("library-path/"));
    const std::string needed = "libdep_library_path.so";
    // A folder `name` of `base`, with `mode`, holding the library the module needs.
    const auto holding = [&](const char* name, mode_t mode) {
        const QString folder = base + QLatin1String(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_NAMED_DEP),
                                folder + "/" + QString::fromStdString(needed)));
        EXPECT_EQ(::chmod(bytes(folder).c_str(), mode), 0);
        return folder;
    };
    struct Row {
        const char* what;
        bool runs;   // false: it needs root
        // Makes the folders; gives LD_LIBRARY_PATH.
        std::function<QString()> make;
        bool needs_bare_name;   // else the module needs only libraries the loader holds
        QString said;           // "loaded", or the reason, %1 the module
    };
    const Row rows[] = {
        {"the user's own folder holding it", true, [&] { return holding("own", 0755); }, true,
         QStringLiteral("loaded")},
        {"a folder others may write holding it", true, [&] { return holding("open", 0777); }, true,
         QStringLiteral("The library %1 is not loaded: it needs the library %2: LD_LIBRARY_PATH "
                        "names the folder %3, which other users may change.")
             .arg(QStringLiteral("%1"), QString::fromStdString(needed), base + "open")},
        {"another user's folder holding it", root,
         [&] {
             const QString folder = holding("theirs", 0755);
             EXPECT_EQ(::chown(bytes(folder).c_str(), other_user, other_user), 0);
             return folder;
         },
         true,
         QStringLiteral("The library %1 is not loaded: it needs the library %2: LD_LIBRARY_PATH "
                        "names the folder %3, which belongs to another user.")
             .arg(QStringLiteral("%1"), QString::fromStdString(needed), base + "theirs")},
        {"the user's own folder and an empty entry, the folder the program runs in", true,
         [&] { return holding("own_then_empty", 0755) + ":"; }, true,
         QStringLiteral("The library %1 is not loaded: it needs the library %2: LD_LIBRARY_PATH "
                        "has an empty entry, which stands for the folder the program runs in.")
             .arg(QStringLiteral("%1"), QString::fromStdString(needed))},
        {"a folder others may write, no bare name looked for", true,
         [&] { return holding("open_unused", 0777); }, false, QStringLiteral("loaded")},
    };
    QStringList skipped;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ++n;
        if (!r.runs) {
            skipped << QLatin1String(r.what);
            continue;
        }
        const QString library = base + QString::number(n) + QStringLiteral("/libmodule.so");
        if (r.needs_bare_name) copy_needing(library, needed);
        else copy_module(library, 0755);
        EXPECT_EQ(loaded_with_library_path(library, r.make()), bytes(r.said.arg(library)));
    }
    skip_rows_not_run(skipped);
}

// The fixture with its temporary folder, the modules' libraries in it, on btrfs.
struct ModuleOnBtrfs : corvantis_test::BtrfsTmpdir, ModuleFixture {
    void SetUp() override
    {
        if (!made()) GTEST_SKIP() << "no btrfs to test on: " << why();
        struct statfs fs {};
        ASSERT_EQ(::statfs(bytes(dir.path()).c_str(), &fs), 0) << bytes(dir.path());
        ASSERT_EQ(fs.f_type, static_cast<decltype(fs.f_type)>(BTRFS_SUPER_MAGIC))
            << bytes(dir.path()) << " is not on btrfs";
        ModuleFixture::SetUp();
    }
    void TearDown() override
    {
        if (made()) ModuleFixture::TearDown();
    }
};

// On btrfs, where fstat gives a file another device number than the kernel's list of
// mappings does, the libraries load and are refused as elsewhere.
TEST_F(ModuleOnBtrfs, ALibraryAnotherUserCouldChangeIsNotLoadedAndTheBoxSaysWhy)
{
    another_users_library_rows(*this);
}

TEST_F(ModuleOnBtrfs, ALibraryReplacedSinceItLoadedIsNotTakenForTheOneLoaded)
{
    replaced_library_row(*this);
}

TEST_F(ModuleOnBtrfs, ALibraryAModuleNeedsIsLoadedOnlyWhereTheModuleWouldBe)
{
    needed_library_rows(*this);
}

// On btrfs the first file of every new subvolume has the same number, and the kernel's
// list of mappings gives every subvolume the file system's one device: a library replaced
// by such a file, in a subvolume made anew at its path, is that file, never the one loaded
// before by that path.
TEST_F(ModuleOnBtrfs, ALibraryReplacedByAnotherSubvolumesFileOfItsNumberIsNotTakenForTheOld)
{
    const QString sub = dir.filePath(QStringLiteral("sub"));
    const QString library = sub + QStringLiteral("/libsub.so");
    const auto subvolume_with = [&](const char* from) {
        const std::string make = "btrfs subvolume create '" + bytes(sub) + "' >/dev/null";
        return std::system(make.c_str()) == 0 && QFile::copy(QString::fromUtf8(from), library)
               && ::chmod(bytes(library).c_str(), 0755) == 0;
    };
    if (!subvolume_with(CORVANTIS_TEST_DEP))
        GTEST_SKIP() << "no subvolume could be made (btrfs subvolume create, package btrfs-progs)";
    // In a child, so that neither library stays loaded in the tests' own process.
    const std::optional<std::string> said = corvantis_test::in_child(
        [] { return true; },
        [&]() -> std::string {
            QString error;
            void* first = platform::load_module_symbol(library, "corvantis_test_dep", &error);
            if (!first) return "the first did not load: " + bytes(error);
            struct stat before {
            }, after{};
            if (::stat(bytes(library).c_str(), &before) != 0
                || ::rename(bytes(sub).c_str(), bytes(dir.filePath(QStringLiteral("old"))).c_str())
                       != 0
                || !subvolume_with(CORVANTIS_TEST_MODULE)
                || ::stat(bytes(library).c_str(), &after) != 0)
                return "the subvolume could not be made again";
            // Without the same number the old code took it apart too.
            if (after.st_ino != before.st_ino || after.st_dev == before.st_dev)
                return "the new file has another number: " + std::to_string(after.st_ino);
            void* second = platform::load_module_symbol(library, "test_module_log", &error);
            if (!second) return bytes(error);
            Dl_info old_one{}, new_one{};
            ::dladdr(first, &old_one);
            ::dladdr(second, &new_one);
            return old_one.dli_fbase != new_one.dli_fbase ? "the new one loaded"
                                                          : "the old one was given";
        });
    ASSERT_TRUE(said.has_value()) << "the child failed";
    EXPECT_EQ(*said, "the new one loaded");
}

// Every library a module needs is walked in turn, holding one at a time: a module that
// needs a thousand, under a limit of 512 open files, is checked and loaded with all of them.
TEST_F(ModuleFixture, AModuleNeedingAThousandLibrariesLoadsUnderALimitOf512OpenFiles)
{
    const std::filesystem::path built =
        std::filesystem::path(CORVANTIS_THOUSAND_MODULE).parent_path();
    const std::filesystem::path folder = bytes(dir.filePath(QStringLiteral("thousand")));
    std::filesystem::create_directory(folder);
    int copied = 0;
    for (const auto& entry : std::filesystem::directory_iterator(built))
        if (entry.path().extension() == ".so") {
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
            ++copied;
        }
    ASSERT_EQ(copied, 1001) << "the module and its libraries not found in " << built;
    const std::string library =
        (folder / std::filesystem::path(CORVANTIS_THOUSAND_MODULE).filename()).string();
    const std::optional<std::string> said = corvantis_test::in_child(
        [] {
            const rlimit limit{512, 512};
            return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
        },
        [&] {
            QString error;
            if (!platform::load_module_symbol(QString::fromStdString(library),
                                              "corvantis_module_create", &error))
                return bytes(error);
            // The libraries mapped from the folder, whatever name the loader gave them.
            std::pair<const std::filesystem::path*, int> needed{&folder, 0};
            ::dl_iterate_phdr(
                [](dl_phdr_info* info, std::size_t, void* data) {
                    auto* n = static_cast<std::pair<const std::filesystem::path*, int>*>(data);
                    const std::filesystem::path name = info->dlpi_name;
                    if (name.lexically_normal().parent_path() == *n->first
                        && name.filename().string().starts_with("libneed"))
                        ++n->second;
                    return 0;
                },
                &needed);
            return "loaded with " + std::to_string(needed.second);
        });
    ASSERT_TRUE(said.has_value()) << "the child failed";
    EXPECT_EQ(*said, "loaded with 1000");
}

// With no /proc (a container, a chroot) a library loads as anywhere: what the loader mapped
// is compared with the file checked by its bytes, which needs no list of mappings.
TEST_F(ModuleFixture, WithNoProcALibraryLoadsAsElsewhere)
{
    const auto hide_proc = [] {
        return ::unshare(CLONE_NEWNS) == 0
               && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
               && ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
    };
    bool entered = false;
    corvantis_test::in_child(
        hide_proc, [] { return std::string(); }, &entered);
    if (!entered) GTEST_SKIP() << "no private mount namespace with /proc hidden (root only)";
    const SearchFolderLock search_folder_lock;
    const QString base = dir.filePath(QStringLiteral("noproc/"));
    const QString search = QStringLiteral(CORVANTIS_SEARCH_FOLDER);
    const QString libs = search + QStringLiteral("/libs");
    const QString build_folder = QFileInfo(search).path();
    const bool search_runs =
        private_way(build_folder) && ::access(bytes(build_folder).c_str(), W_OK | X_OK) == 0;
    const QString dep_name = QFileInfo(QStringLiteral(CORVANTIS_TEST_DEP)).fileName();
    const auto runpath_into = [&](mode_t search_mode, const char* name) {
        return [=] {
            QDir(search).removeRecursively();
            EXPECT_TRUE(QDir().mkpath(libs));
            EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_TEST_DEP), libs + "/" + dep_name));
            EXPECT_EQ(::chmod(bytes(libs).c_str(), 0755), 0);
            EXPECT_EQ(::chmod(bytes(search).c_str(), search_mode), 0);
            const QString lib = base + QLatin1String(name);
            copy_module(lib, 0755, QStringLiteral(CORVANTIS_RUNPATH_MODULE));
            return lib;
        };
    };
    struct Row {
        const char* what;
        bool runs;
        std::function<QString()> make;
    };
    const Row rows[] = {
        {"in the user's own folder", true,
         [&] {
             copy_module(base + QStringLiteral("own/libown.so"), 0755);
             return base + QStringLiteral("own/libown.so");
         }},
        {"with its own library beside it, found through $ORIGIN", true,
         [&] {
             copy_module(base + QStringLiteral("origin/liborigin.so"), 0755,
                         QStringLiteral(CORVANTIS_ORIGIN_MODULE));
             EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_TEST_DEP),
                                     base + QStringLiteral("origin/") + dep_name));
             return base + QStringLiteral("origin/liborigin.so");
         }},
        {"with a RUNPATH into the user's own folder", search_runs,
         runpath_into(0755, "ownpath/libownpath.so")},
        {"with a RUNPATH into the user's own folder in a sticky folder", search_runs,
         runpath_into(01777, "stickypath/libstickypath.so")},
    };
    QStringList skipped;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (!r.runs) {
            skipped << QLatin1String(r.what);
            continue;
        }
        const QString library = r.make();
        const std::optional<std::string> said = corvantis_test::in_child(hide_proc, [&library] {
            QString error;
            const void* entry =
                platform::load_module_symbol(library, "corvantis_module_create", &error);
            return entry ? std::string("loaded") : bytes(error);
        });
        ASSERT_TRUE(said.has_value()) << "the child failed";
        EXPECT_EQ(*said, "loaded");
    }
    QDir(search).removeRecursively();
    if (!skipped.isEmpty())
        GTEST_SKIP() << "these rows need a build folder the user may write and only the user or "
                        "root may change, and did not run: "
                     << bytes(skipped.join(QStringLiteral("; ")));
}

// A library's file replaced at its path while it loads (once it was checked, before the
// system's loader opens the path again) is found to be another file once the loader mapped
// it, its start-up code run: the box says so, and whether the loader unloaded it or keeps
// it, as it does. A library whose code the loader changes as it maps it (text relocations)
// is refused before any of it runs.
TEST_F(ModuleFixture, ALibraryReplacedWhileItLoadsIsLetGoAndTheBoxSaysItsStartUpCodeRan)
{
    const QString base = dir.filePath(QStringLiteral("swapped/"));
    const QString dep_name = QFileInfo(QStringLiteral(CORVANTIS_TEST_DEP)).fileName();
    const QString replaced = QStringLiteral(
        "the code the system's loader took from its path is not the checked "
        "file's: the file was replaced meanwhile.");
    struct Row {
        const char* what;
        const char* library;       // the file the manifest names
        const char* replacement;   // put at its path once it is checked; none: left alone
        QString said;              // "loaded", or the message, %1 the library
        bool started;              // its start-up code ran
        bool mapped_after;         // the file at its path is mapped after the load
    };
    const Row rows[] = {
        {"its own, left alone", CORVANTIS_MARKING_MODULE, nullptr, QStringLiteral("loaded"), true,
         true},
        {"replaced by one the loader unloads", CORVANTIS_ORIGIN_MODULE, CORVANTIS_MARKING_MODULE,
         QStringLiteral("The library %1 was unloaded after its start-up code ran: ") + replaced,
         true, false},
        {"replaced by one the loader keeps", CORVANTIS_ORIGIN_MODULE, CORVANTIS_KEPT_MODULE,
         QStringLiteral("The library %1 is not used, but its start-up code ran, and the "
                        "system's loader keeps it: ")
             + replaced,
         true, true},
        {"with text relocations, left alone", CORVANTIS_TEXTREL_MODULE, nullptr,
         QStringLiteral("The library %1 is not loaded: its code is changed as it is loaded "
                        "(text relocations), so the program could not check that the code the "
                        "system's loader maps is this file's; build it with -fPIC."),
         false, false},
    };
    QStringList skipped;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (*r.library == '\0') {
            skipped << QLatin1String(r.what);
            continue;
        }
        const QString own = base + QString::number(++n);
        const QString library = own + QStringLiteral("/libswapped.so");
        copy_module(library, 0755, QString::fromUtf8(r.library));
        // The origin module's own library beside it: the walk of its folder comes after
        // the module's own, when the file is replaced.
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANTIS_TEST_DEP), own + "/" + dep_name));
        const QString next = own + QStringLiteral("/next.so");
        if (r.replacement) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(r.replacement), next));
        }
        // In a child: a library the loader keeps stays out of the tests' own process.
        const std::optional<std::string> said = corvantis_test::in_child(
            [] { return ::unsetenv("CORVANTIS_TEST_STARTED") == 0; },
            [&] {
                int walks = 0;
                if (r.replacement)
                    platform::set_after_walk_hook([&](const std::filesystem::path&) {
                        if (++walks == 2) ::rename(bytes(next).c_str(), bytes(library).c_str());
                    });
                QString error;
                const void* entry =
                    platform::load_module_symbol(library, "corvantis_module_create", &error);
                platform::set_after_walk_hook({});
                const char* started = std::getenv("CORVANTIS_TEST_STARTED");
                return (entry ? std::string("loaded") : bytes(error))
                       + "\nstarted: " + (started ? "yes" : "no")
                       + "\nmapped: " + (mapped_as_it_is_now(library) ? "yes" : "no");
            });
        ASSERT_TRUE(said.has_value()) << "the child failed";
        EXPECT_EQ(*said, bytes(r.said.arg(library)) + "\nstarted: " + (r.started ? "yes" : "no")
                             + "\nmapped: " + (r.mapped_after ? "yes" : "no"));
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "these rows need a library with text relocations, which is built on "
                        "x86-64 only, and did not run: "
                     << bytes(skipped.join(QStringLiteral("; ")));
}

}   // namespace
