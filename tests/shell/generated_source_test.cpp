#include "shell/files/generated_source.h"

#include "shell/files/file_access.h"

#include "tests/support/qt_print.h"
#include "tests/support/as_another_user.h"
#include "tests/support/assemble_in_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names a command's plan asks about, keeps off and tells the windows of are the
// names an assembly writes: an output the plan leaves out would be written unasked.
// Each row assembles in an empty folder and compares what is there afterwards.
TEST(GeneratedSource, ThePlansOutputNamesAreWhatAnAssemblyWrites)
{
    struct Case {
        const char* what;
        const char* source;
        bool gen_hex;
        bool obj_copy;
        const char* copy_ext;
    };
    const Case cases[] = {
        {"listing and image", "prog.asm", false, false, "bin"},
        {"with the HEX file", "prog.asm", true, false, "bin"},
        {"with HEX file and copy", "prog.asm", true, true, "bin"},
        {"a copy of four letters", "prog.asm", false, true, "rom0"},
        {"an upper-case extension", "PROG.ASM", true, true, "bin"},
        {"a source without .asm", "prog.z80", true, false, "bin"},
        {"a name with two dots", "prog.v2.asm", true, true, "com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        {
            QFile f(folder + QString::fromLatin1(c.source));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("\tLD A,1\r\n\tHALT\r\n");
        }
        assembler::AssembleOptions options;
        options.gen_hex = c.gen_hex;
        options.obj_copy = c.obj_copy;
        options.obj_copy_ext = c.copy_ext;
        const QString base = shell::qt_path(assembler::output_base_name(c.source));
        shell::AssemblyBasis basis;
        basis.folder = folder;
        basis.base = base;
        basis.options = options;
        QStringList planned = shell::assembler_output_paths(basis);

        int mode = assembler::quiet_mode;
        assembler::Assembly result;
        ASSERT_EQ(corvantis_test::assemble_in_folder(shell::byte_path(folder), c.source, mode,
                                                     options, {}, result),
                  0);
        QStringList written;
        for (const QString& n : QDir(folder).entryList(QDir::Files))
            if (n != QString::fromLatin1(c.source)) written << folder + n;
        planned.sort();
        written.sort();
        EXPECT_EQ(planned, written);
        QStringList reported;
        for (const auto& w : result.written) reported << shell::qt_path(w.path.string());
        reported.sort();
        EXPECT_EQ(reported, written);
    }
}

}   // namespace

namespace {

// The stale outputs were removed with QFile::remove by name, whatever stood there. They
// go within the folder the command reached, and only what an earlier run of the user's
// can have left: the user's own file, or the user's own link (not what it leads to).
// Anything else is left, and the user is told why.
TEST(GeneratedSource, TheStaleOutputsGoOnlyWhenTheyAreTheUsersOwnFiles)
{
    enum class Stands { file, link, folder, fifo, others_file };
    struct Case {
        const char* what;
        Stands stands;
        const char* told;   // the end of the message; none: removed
    };
    const Case cases[] = {
        {"the user's own file", Stands::file, nullptr},
        {"the user's own link", Stands::link, nullptr},
        {"a folder", Stands::folder, " was not removed: it is not a regular file."},
        {"a FIFO", Stands::fifo, " was not removed: it is not a regular file."},
        {"another user's file", Stands::others_file,
         " was not removed: it is another user's file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const std::string listing = shell::byte_path(folder + QStringLiteral("prog.lst"));
        const std::string elsewhere = shell::byte_path(folder + QStringLiteral("notes.txt"));
        std::ofstream(elsewhere, std::ios::binary) << "notes";
        switch (c.stands) {
        case Stands::file: std::ofstream(listing, std::ios::binary) << "old"; break;
        case Stands::link: std::filesystem::create_symlink(elsewhere, listing); break;
        case Stands::folder: std::filesystem::create_directory(listing); break;
        case Stands::fifo: ASSERT_EQ(::mkfifo(listing.c_str(), 0600), 0); break;
        case Stands::others_file:
            if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
            std::ofstream(listing, std::ios::binary) << "theirs";
            ASSERT_EQ(::chown(listing.c_str(), 65534, 65534), 0);
            break;
        }
        shell::AssemblyBasis basis;
        basis.folder = folder;
        basis.base = QStringLiteral("prog");
        basis.reached = platform::reach(shell::byte_path(folder), platform::LastPart::folder);
        ASSERT_TRUE(basis.reached);
        const std::vector<std::string> told = shell::delete_assembler_outputs(basis, {});
        std::error_code ec;
        EXPECT_EQ(std::filesystem::symlink_status(listing, ec).type()
                      != std::filesystem::file_type::not_found,
                  c.told != nullptr);
        EXPECT_TRUE(std::filesystem::exists(elsewhere));
        if (!c.told) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "The file " + listing + c.told);
    }
}

}   // namespace

namespace {

// "…prog.lst was not removed: it is another user's file." was followed by the write
// that replaced it: as root always, as a user where that file was writable (0666). What
// the removal leaves the write leaves too, and says so; the file keeps its bytes and its
// owner, and the assembly names it among nothing it wrote.
TEST(GeneratedSource, WhatTheRemovalLeavesTheWriteLeavesToo)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    enum class Stands { others_file, others_link };
    struct Case {
        const char* what;
        std::optional<uid_t> as;   // none: root, in this process
        Stands stands;
        const char* kind;   // as the messages name it
    };
    const Case cases[] = {
        {"root, another user's file", std::nullopt, Stands::others_file, "file"},
        {"a user, another user's file anyone may write", 65534, Stands::others_file, "file"},
        {"root, another user's link", std::nullopt, Stands::others_link, "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        ASSERT_EQ(::chmod(shell::byte_path(dir.path()).c_str(), 0777), 0);
        const std::string source = shell::byte_path(folder + QStringLiteral("prog.asm"));
        const std::string listing = shell::byte_path(folder + QStringLiteral("prog.lst"));
        const std::string elsewhere = shell::byte_path(folder + QStringLiteral("notes.txt"));
        std::ofstream(source, std::ios::binary) << "\tLD A,1\r\n\tHALT\r\n";
        std::ofstream(elsewhere, std::ios::binary) << "notes";
        if (c.stands == Stands::others_file) {
            std::ofstream(listing, std::ios::binary) << "theirs";
            ASSERT_EQ(::chmod(listing.c_str(), 0666), 0);
            ASSERT_EQ(::chown(listing.c_str(), 4242, 4242), 0);
        } else {
            std::filesystem::create_symlink(elsewhere, listing);
            ASSERT_EQ(::lchown(listing.c_str(), 4242, 4242), 0);
        }
        const auto assemble = [&] {
            shell::AssemblyBasis basis;
            basis.folder = folder;
            basis.base = QStringLiteral("prog");
            basis.reached = platform::reach(shell::byte_path(folder), platform::LastPart::folder);
            const shell::GeneratedAssembly g = shell::assemble_generated_source(basis);
            std::string out;
            for (const std::string& m : g.file_messages) out += m + "|";
            for (const shell::Written& w : g.written)
                out += "wrote " + shell::byte_path(w.path) + "|";
            return out;
        };
        const std::optional<std::string> out =
            c.as ? corvantis_test::in_child_as(*c.as, assemble) : std::optional(assemble());
        ASSERT_TRUE(out);
        const std::string kind = c.kind;
        EXPECT_NE(out->find("The file " + listing + " was not removed: it is another user's " + kind
                            + ".|The file " + listing + " could not be written.\r\n" + listing
                            + " was not replaced: it is another user's " + kind + ".|"),
                  std::string::npos)
            << *out;
        EXPECT_EQ(out->find("wrote " + listing), std::string::npos) << *out;
        EXPECT_NE(out->find("wrote " + shell::byte_path(folder) + "prog.obj"), std::string::npos)
            << *out;
        struct stat st {};
        ASSERT_EQ(::lstat(listing.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4242u);
        if (c.stands == Stands::others_file) {
            std::ifstream in(listing, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
        } else {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
    }
}

}   // namespace
