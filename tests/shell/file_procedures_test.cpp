/*
 * Tests find_file, find_files and delete_file against a temporary folder that Folder fills with
 * small files. The cases cover wildcards, dot files, folders, read-only files and missing paths.
 * They also check that deletion errors are swallowed rather than reported.
 */
#include "shell/files/file_procedures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Folder {
    QTemporaryDir dir;
    // Joins with a single slash, so path("") is the folder path with a trailing slash; the
    // empty-pattern case below must find nothing there.
    std::string path(const std::string& name) const
    {
        return dir.path().toStdString() + "/" + name;
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        QFile f(QString::fromStdString(path(name)));
        // ASSERT_TRUE returns only from this helper, so a failed open skips the write while the
        // calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string read(const std::string& name) const
    {
        QFile f(QString::fromStdString(path(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
    }
};

}   // namespace

TEST(FindFile, MatchesPlainFilesOnly)
{
    Folder f;
    f.write("prog.asm", "x");
    f.write("prog.lst", "x");
    f.write("b.asm", "x");
    f.write(".hidden.asm", "x");
    f.write("noext", "x");
    QDir(f.dir.path()).mkdir("folder.asm");
    // Leaves b.asm readable only by its owner; the cases show that such a file is still found.
    QFile::setPermissions(QString::fromStdString(f.path("b.asm")), QFileDevice::ReadOwner);

    struct Case {
        std::string pattern;
        std::string first;
    };
    // find_file returns the bare name of the first plain file matching the pattern, or "" when
    // none does. Matches are taken in name order, so *.asm and *.* give b.asm ahead of prog.asm. A
    // dot file is returned only when it is named outright.
    const Case cases[] = {
        {"prog.asm", "prog.asm"},
        {"b.asm", "b.asm"},               // read-only files are found
        {".hidden.asm", ".hidden.asm"},   // a named dot file exists
        {"folder.asm", ""},               // folders are not matched
        {"missing.asm", ""},
        {"*.asm", "b.asm"},   // wildcards pass over dot files and folders
        {"prog.*", "prog.asm"},
        {"p??g.l*", "prog.lst"},
        {"*.*", "b.asm"},
        {"*.bas", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(shell::find_file(f.path(c.pattern)), c.first);
    }
    EXPECT_EQ(shell::find_file(f.path("nofolder/prog.asm")), "");
    // A lone * lists every plain file in name order, including noext, but neither .hidden.asm nor
    // the folder.
    EXPECT_EQ(shell::find_files(f.path("*")),
              (std::vector<std::string>{"b.asm", "noext", "prog.asm", "prog.lst"}));
}

TEST(DeleteFile, RemovesReadOnlyFilesAndIgnoresErrors)
{
    Folder f;
    f.write("a.obj", "x");
    QFile::setPermissions(QString::fromStdString(f.path("a.obj")), QFileDevice::ReadOwner);
    // Deletion must succeed even with the owner's write bit cleared. The calls after it show that
    // a file already gone, a missing folder and a directory are each passed over without effect.
    shell::delete_file(f.path("a.obj"));
    EXPECT_EQ(shell::find_file(f.path("a.obj")), "");
    shell::delete_file(f.path("a.obj"));   // already gone
    shell::delete_file(f.path("none/b.obj"));
    QDir(f.dir.path()).mkdir("keep");
    shell::delete_file(f.path("keep"));   // a folder is not a file
    EXPECT_TRUE(QDir(QString::fromStdString(f.path("keep"))).exists());
}
