#include "shell/files/file_procedures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Folder {
    QTemporaryDir dir;
    std::string path(const std::string& name) const
    {
        return dir.path().toStdString() + "/" + name;
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        QFile f(QString::fromStdString(path(name)));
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
    QFile::setPermissions(QString::fromStdString(f.path("b.asm")), QFileDevice::ReadOwner);

    struct Case {
        std::string pattern;
        std::string first;
    };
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
    EXPECT_EQ(shell::find_files(f.path("*")),
              (std::vector<std::string>{"b.asm", "noext", "prog.asm", "prog.lst"}));
}

TEST(DeleteFile, RemovesReadOnlyFilesAndIgnoresErrors)
{
    Folder f;
    f.write("a.obj", "x");
    QFile::setPermissions(QString::fromStdString(f.path("a.obj")), QFileDevice::ReadOwner);
    shell::delete_file(f.path("a.obj"));
    EXPECT_EQ(shell::find_file(f.path("a.obj")), "");
    shell::delete_file(f.path("a.obj"));   // already gone
    shell::delete_file(f.path("none/b.obj"));
    QDir(f.dir.path()).mkdir("keep");
    shell::delete_file(f.path("keep"));   // a folder is not a file
    EXPECT_TRUE(QDir(QString::fromStdString(f.path("keep"))).exists());
}

TEST(FixLineEndings, CopyNameGoesBeforeTheExtension)
{
    struct Case {
        const char* path;
        const char* copy;
    };
    const Case cases[] = {
        {"/work/prog.asm", "/work/prog_lf_orig.asm"},
        {"/work/prog.v2.asm", "/work/prog.v2_lf_orig.asm"},
        {"/work.d/prog", "/work.d/prog_lf_orig"},
        {"/work/.profile", "/work/.profile_lf_orig"},
        {"prog", "prog_lf_orig"},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::lf_orig_name(c.path), c.copy) << c.path;
}

TEST(FixLineEndings, RewritesEveryMixOfLineEndsAndKeepsTheOriginal)
{
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb\nc", "a\r\nb\r\nc"},
        // Same length as the repaired text: a bare CR and a bare LF.
        {"a\rb\n", "a\r\nb\r\n"},
        {"a\r\rb", "a\r\n\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"},
        {"x\r", "x\r\n"},
        {"\n", "\r\n"},
        {std::string("\0\xff\n", 3), std::string("\0\xff\r\n", 4)},
    };
    Folder f;
    f.write("prog_lf_orig.asm", "an older copy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        f.write("prog.asm", c.before);
        const auto r = shell::fix_line_endings(f.path("prog.asm"));
        ASSERT_TRUE(r.value) << r.message;
        EXPECT_TRUE(*r.value);
        EXPECT_EQ(f.read("prog.asm"), c.after);
        EXPECT_EQ(f.read("prog_lf_orig.asm"), c.before);
    }
}

TEST(FixLineEndings, LeavesCrLfFilesEmptyFilesAndMissingFilesAlone)
{
    Folder f;
    for (const std::string text : {"a\r\nb\r\n", "", "no line end"}) {
        SCOPED_TRACE(text);
        f.write("prog.bas", text);
        const auto r = shell::fix_line_endings(f.path("prog.bas"));
        ASSERT_TRUE(r.value);
        EXPECT_FALSE(*r.value);
        EXPECT_EQ(f.read("prog.bas"), text);
        EXPECT_EQ(shell::find_file(f.path("prog_lf_orig.bas")), "");
    }
    const auto missing = shell::fix_line_endings(f.path("gone.bas"));
    ASSERT_TRUE(missing.value);
    EXPECT_FALSE(*missing.value);
    EXPECT_EQ(shell::find_file(f.path("gone_lf_orig.bas")), "");
}

// The copy cannot be written where a folder holds its name: the file must stay as it was.
TEST(FixLineEndings, FailedWriteLeavesTheFileWholeAndIsReported)
{
    Folder f;
    f.write("prog.asm", "a\nb\n");
    QDir(f.dir.path()).mkdir("prog_lf_orig.asm");
    const auto r = shell::fix_line_endings(f.path("prog.asm"));
    EXPECT_FALSE(r.value);
    EXPECT_EQ(r.message, "Can not write the file " + f.path("prog_lf_orig.asm") + ".\r\n"
                             + f.path("prog_lf_orig.asm")
                             + " is not a regular file; it was not written.");
    EXPECT_EQ(f.read("prog.asm"), "a\nb\n");
}
