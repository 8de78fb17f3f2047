#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "basic/compiler_internal.h"
#include "platform/file_read.h"
#include "platform/plain_text.h"
#include "platform/path_walk.h"
#include "compiler_test_support.h"
#include "tests/support/child_memory.h"

// Source lines, included files and the literal pool.
namespace basic {
namespace {

using testing::CompileFolder;

TEST(SourceLines, WorkingTextDropsCommentsOutsideQuotes)
{
    struct Case {
        const char* source;
        const char* text;
    };
    const Case cases[] = {
        {"Poke 1, 2 ' note \"", "Poke 1, 2"},   // a quote inside the comment does not count
        {"Poke 1, 2 // note", "Poke 1, 2"},
        {"Print 1, \"it's // here\" ' gone", "Print 1, \"it's // here\""},
        {"\tPoke\t1, 2  ", "Poke 1, 2"},
        {"' only a comment", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(working_text(c.source), c.text);
    }
}

TEST(SourceLines, LiteralsBecomePoolTokensAndComeBack)
{
    struct Case {
        const char* line;
        const char* tokenised;
        std::vector<std::string> pool;
    };
    const Case cases[] = {
        {"Print 1, \"a b\"", "Print 1, #[1]", {"a b"}},
        {"x = Qt + CrLf", "x = #[1] + #[2]", {"\"", "\r\n"}},
        {"x = aCr + Lf", "x = aCr + #[1]", {"\n"}},
        {"x = Crc", "x = #[1]c", {"\r"}},
        {"x = \"\"\"\"", "x = #[1]", {"\""}},
        {"x = \"a\"\"b\"", "x = #[1]#[2]", {"a", "b"}},
        {"x = \"\"", "x = #[1]", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CompilerState st;
        std::string line = c.line;
        ASSERT_TRUE(tokenize_literals(st, line));
        EXPECT_EQ(line, c.tokenised);
        EXPECT_EQ(st.comp_literals, c.pool);
    }
    CompilerState st;
    std::string line = "Print 1, \"a b\", Qt";
    ASSERT_TRUE(tokenize_literals(st, line));
    EXPECT_EQ(restore_literals(st, line), "Print 1, \"a b\", Qt");
}

TEST(SourceLines, LineEndsOfEveryKindSplitTheText)
{
    for (const char* text : {"Poke 1, 1\r\nPoke 2, 2\r\n", "Poke 1, 1\nPoke 2, 2\n",
                             "Poke 1, 1\rPoke 2, 2\r", "Poke 1, 1\nPoke 2, 2"}) {
        CompilerState st;
        load_source_lines(st, text);
        ASSERT_EQ(st.comp_line_count(), 2);
        EXPECT_EQ(st.line(2).source, "Poke 2, 2");
    }
}

TEST(SourceLines, WordsInsideALiteralStillCountTowardsTheLineLimit)
{
    CompileFolder f;
    f.compile("Print 1, \"" + std::string(299, ' ') + "\"");
    EXPECT_NE(f.last_message().find("Line too long."), std::string::npos);
}

TEST(SourceLines, LowerCaseIncludeIsNotAnInclude)
{
    CompileFolder f;
    f.write("a.bas", "Poke 1, 1\r\n");
    f.compile("include \"a.bas\"");
    EXPECT_NE(f.last_message().find("Syntax error."), std::string::npos);
}

// The main text includes a CR LF file, an LF file and a CR assembler file.
struct IncludeFolder : CompileFolder {
    IncludeFolder(const std::string& two, const std::string& code)
    {
        write("one.bas", "Poke 1, 1\r\nPoke 2, 2\r\n");
        write("TWO.BAS", two);
        write("code.asm", code);
        host.show_include_file = [this](const std::string& path, long line) {
            shown_file = path;
            shown_line = line;
        };
    }
    std::string compile_main()
    {
        return compile(
            "Dim s As Short\nInclude \"one.bas\", \"TWO.BAS\"\nIncludeASM \"code.asm\"\n");
    }
    std::string shown_file;
    long shown_line = 0;
};

TEST(Includes, FilesFollowTheMainTextWithBanners)
{
    IncludeFolder f("Poke 3, 3\nPoke 4, 4\n", "\tld a,1\r\tnop\r");
    ASSERT_NE(f.compile_main(), "") << f.last_message();
    const std::string text = f.asm_text();
    const std::string bar = "'" + std::string(50, '=');
    for (const std::string& line :
         {"; 4: " + bar + "\r\n; 5: 'INCLUDED FROM FILE: " + f.path() + "one.bas\r\n",
          std::string("; 8: Poke 2, 2\r\n"), std::string("; 13: Poke 4, 4\r\n"),
          std::string("; 17: ASM:\tld a,1\r\n\tLD a,1\r\n; 18: ASM:\tnop\r\n\tNOP\r\n"),
          std::string("; 19: ASM:\r\n; End of user code")}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(Includes, ErrorInAnIncludedBasicFileNamesItsOwnLine)
{
    IncludeFolder f("Poke 3, 3\nPoke 4, 4\nPoke 5,5\n", "\tnop\r\n");
    f.compile_main();
    EXPECT_EQ(f.state.compile_error_line, 14);   // 3 main lines, 5 + 3 + 3
    EXPECT_EQ(f.state.compile_error_include_line, 3);
    EXPECT_EQ(f.shown_file, f.path() + "TWO.BAS");
    EXPECT_EQ(f.shown_line, 3);
    EXPECT_EQ(f.last_message(), "Error in line 3 of the included file " + f.path()
                                    + "TWO.BAS:\r\nPoke 5,5\r\nSyntax error.");
}

// Only lines of an included file are renamed: the main text's lines, also after
// the Include line, keep their number.
TEST(Includes, ErrorsInTheMainTextKeepTheirOwnNumbering)
{
    IncludeFolder f("Poke 3, 3\n", "\tnop\r\n");
    f.compile("Dim s As Short\nInclude \"TWO.BAS\"\nPoke 6,6\n");
    EXPECT_EQ(f.state.compile_error_line, 3);
    EXPECT_EQ(f.last_message(), "Error in line 3:\r\nPoke 6,6\r\nSyntax error.");
}

TEST(Includes, ErrorInAnIncludedAssemblerFileIsNamedInASecondBox)
{
    IncludeFolder f("Poke 3, 3\r\n", "\tnop\r\n\tld a,\"x\r\n");
    f.compile_main();
    EXPECT_EQ(f.state.compile_error_include_line, 2);
    EXPECT_EQ(f.shown_line, 0);
    EXPECT_EQ(f.last_message(),
              "The syntax error is in the included file with assembler "
              "code:\r\n"
                  + f.path() + "code.asm\r\nin the line number 2!");
}

TEST(Includes, OnlyARegularFileIsReadAndASlashSeparatesFolders)
{
    CompileFolder f;
    std::filesystem::create_directories(f.path() + "sub");
    f.write("sub/inc.bas", "Poke 3, 3\r\n");
    // Opening a pipe for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo((f.path() + "pipe.bas").c_str(), 0600), 0);
    std::filesystem::create_directories(f.path() + "dir.bas");
    struct Case {
        std::string name;
        bool compiles;
    };
    for (const Case& c : {Case{f.path() + "sub/inc.bas", true}, Case{"pipe.bas", false},
                          Case{"dir.bas", false}, Case{f.path() + "pipe.bas", false}}) {
        SCOPED_TRACE(c.name);
        const std::string result = f.compile("Include \"" + c.name + "\"\r\nEnd\r\n");
        EXPECT_EQ(!result.empty(), c.compiles) << f.last_message();
        if (!c.compiles) {
            EXPECT_NE(f.last_message().find("Include file not found."), std::string::npos);
        }
    }
}

// A name with a folder was read by its path as the program's current folder resolves
// it, following every link: "lib/util.bas" was looked for beside the program, not the
// source, and a folder in a shared (sticky) folder that another user made a link to
// the user's private folder led the compile to read the private file into its output.
// A name with a folder is read from the source's folder, walked part by part under the
// rule every write follows: another user's link in a shared folder is refused with
// the reason, and nothing of what it leads to reaches any output. Each case runs with
// the folder the command reached held open.
TEST(Includes, ANameWithAFolderIsReadFromTheSourcesFolderThroughTheUsersOwnLinksOnly)
{
    namespace fs = std::filesystem;
    const std::string secret = "Poke 9, 9 ' the user's private line";
    struct Case {
        const char* what;
        bool shared;     // the source lies in a sticky shared folder with another's link
        bool absolute;   // the Include line names the folder from the root
        bool compiles;
    };
    const Case cases[] = {
        {"a relative name with a folder", false, false, true},
        {"an absolute name through the user's own folder", false, true, true},
        {"a relative name through another user's link", true, false, false},
        {"an absolute name through another user's link", true, true, false},
    };
    bool skipped = false;
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CompileFolder f;
            const fs::path root = f.path();
            fs::create_directories(root / "mine");
            std::ofstream(root / "mine" / "util.bas", std::ios::binary) << secret << "\r\n";
            fs::permissions(root / "mine" / "util.bas",
                            fs::perms::owner_read | fs::perms::owner_write);
            fs::path source_folder = root / "proj";
            fs::create_directories(source_folder);
            if (c.shared) {
                if (::geteuid() != 0) {
                    skipped = true;   // another user's link takes root to make
                    continue;
                }
                source_folder = root / "shared";
                fs::create_directories(source_folder);
                ::chmod(source_folder.c_str(), 01777);
                fs::create_directory_symlink(root / "mine", source_folder / "lib");
                ASSERT_EQ(::lchown((source_folder / "lib").c_str(), 65534, 65534), 0);
            } else {
                fs::create_directories(source_folder / "lib");
                std::ofstream(source_folder / "lib" / "util.bas", std::ios::binary)
                    << "Poke 3, 3\r\n";
            }
            f.options.last_path = source_folder.string() + "/";
            const platform::ReachedFolder at =
                platform::reach(source_folder, platform::LastPart::folder);
            ASSERT_TRUE(at);
            f.options.folder = at;
            const std::string name =
                c.absolute ? (source_folder / "lib" / "util.bas").string() : "lib/util.bas";
            const std::string result = f.compile("Include \"" + name + "\"\r\nEnd\r\n");
            EXPECT_EQ(!result.empty(), c.compiles) << f.last_message();
            if (c.compiles) {
                EXPECT_NE(
                    f.read("proj/prog.asm")
                        .find("'INCLUDED FROM FILE: " + source_folder.string() + "/lib/util.bas"),
                    std::string::npos);
                continue;
            }
            EXPECT_EQ(f.last_message(),
                      "Error in line 1:\r\nInclude \"" + name + "\"\r\n" + source_folder.string()
                          + "/lib is another user's link in a shared folder; it was not followed.");
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
                if (!e.is_regular_file() || e.path() == root / "mine" / "util.bas") continue;
                std::ifstream in(e.path(), std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in), {}};
                EXPECT_EQ(bytes.find("private line"), std::string::npos) << e.path();
            }
        }
    }
    if (skipped) GTEST_SKIP() << "the rows with another user's link need root";
}

}   // namespace
}   // namespace basic

namespace basic {
namespace {

// 20,000 and 100,000 includes of an empty file, in a forked child: the compile ends
// (the line table grew by the new lines at every include, moving it all each time),
// and its peak memory grows with the includes, a few output lines' worth each.
TEST(Includes, ManyIncludesOfAnEmptyFileEnd)
{
    for (const int count : {20000, 100000}) {
        SCOPED_TRACE(count);
        testing::CompileFolder f;
        f.write("e.bas", "");
        std::string source;
        for (int i = 0; i < count; ++i) source += "Include \"e.bas\"\r\n";
        source += "End\r\n";
        const corvantis_test::ChildOutcome out = corvantis_test::run_in_child(
            [&] {
                // Compiled, or refused with a message.
                return !f.compile(source).empty() || !f.last_message().empty();
            },
            std::int64_t{2} << 30);
        EXPECT_TRUE(out.ended) << out.why;
        EXPECT_LE(out.peak_growth, std::int64_t{count} * 2048 + (16 << 20))
            << "peak " << out.peak_growth / (1 << 20) << " MB";
    }
}

}   // namespace
}   // namespace basic

namespace basic {
namespace {

// Each line costs the compile more than its bytes: a source of bare line ends within
// the 16 MB is refused by its line count, named, before its lines are made.
TEST(SourceLines, MoreLinesThanASourceMayHaveAreRefusedNamingTheFileAndItsLines)
{
    const std::int64_t source_line_limit = *platform::source_bound.line_limit;
    const std::string limit = std::to_string(source_line_limit);
    struct Case {
        const char* what;
        long main_lines;       // bare line ends after the include line, if any
        const char* include;   // the include line, or none
        long include_lines;    // bare line ends in big.bas
        const char* message;   // %p: the folder, %n: the lines named
    };
    const Case cases[] = {
        {"a main text", source_line_limit + 1, "", 0,
         "The file %pprog.bas has %n lines, more than the %l lines a source may have, and is "
         "not compiled."},
        {"an include", 0, "Include \"big.bas\"\r\n", source_line_limit + 1,
         "Error in line 1:\r\nInclude \"big.bas\"\r\nInclude file %pbig.bas has %n lines, more "
         "than the %l lines a source may have."},
        {"an include with the main text", source_line_limit / 2, "Include \"big.bas\"\r\n",
         source_line_limit / 2,
         "Error in line 1:\r\nInclude \"big.bas\"\r\nInclude file %pbig.bas has %n lines, which "
         "with the source and its other includes are more than the %l lines a source may have."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::CompileFolder f;
        f.write("big.bas", std::string(static_cast<std::size_t>(c.include_lines), '\n'));
        const std::string source =
            c.include + std::string(static_cast<std::size_t>(c.main_lines), '\n');
        EXPECT_EQ(f.compile(source), "");
        std::string expected = c.message;
        const long named = c.include_lines > 0 ? c.include_lines : c.main_lines;
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%p", f.path()},
                                          {"%n", std::to_string(named)},
                                          {"%l", limit}})
            expected.replace(expected.find(mark), mark.size(), value);
        EXPECT_EQ(f.last_message(), expected);
        EXPECT_FALSE(f.exists("prog.asm"));
    }
}

}   // namespace
}   // namespace basic

namespace basic {
namespace {

// A source with its includes is counted as the compiler numbers its lines: the main
// text's, then for each include three banner lines and the file's own (an IncludeASM's
// with one more after its last line end). Exactly at the bound it compiles, whatever
// files the lines come from; one line more is refused, naming the file that passes it
// with the lines counted in it. One file is tried at the real bound; the includes at
// a lower one, as compiling a million lines for each row would take seconds.
TEST(SourceLines, AtTheBoundOnLinesASourceCompilesAndOneLineMoreIsRefused)
{
    struct File {
        const char* name;
        std::int64_t lines;   // bare line ends, then the last line below
        const char* last;     // a last line without a line end, or none
    };
    struct Shape {
        const char* what;
        std::int64_t limit;
        const char* includes;       // the main text's first lines
        std::vector<File> files;    // the last one grows by a line for "one over"
        std::int64_t added_lines;   // banner lines, and an IncludeASM's after its last end
    };
    const std::int64_t real = *platform::source_bound.line_limit;
    const Shape shapes[] = {
        {"one file", real, "", {}, 0},
        {"an include ending in a line end", 1000, "Include \"a.bas\"\n", {{"a.bas", 500, ""}}, 3},
        {"an include without a last line end",
         1000,
         "Include \"a.bas\"\n",
         {{"a.bas", 500, "' last"}},
         3},
        {"two includes",
         1000,
         "Include \"a.bas\"\nInclude \"b.bas\"\n",
         {{"a.bas", 250, ""}, {"b.bas", 250, "' last"}},
         6},
        {"an IncludeASM ending in a line end",
         1000,
         "IncludeASM \"a.asm\"\n",
         {{"a.asm", 500, ""}},
         4},
    };
    for (const Shape& s : shapes) {
        for (const bool over : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (over ? ", one line over" : ", at the bound"));
            CompileFolder f;
            if (s.limit != real) f.line_limit = s.limit;
            std::int64_t included = 0;
            for (std::size_t i = 0; i < s.files.size(); ++i) {
                const File& file = s.files[i];
                const bool grows = over && i + 1 == s.files.size();
                const std::int64_t ends = file.lines + (grows ? 1 : 0);
                f.write(file.name, std::string(static_cast<std::size_t>(ends), '\n') + file.last);
                included += file.lines + (*file.last ? 1 : 0);
            }
            const std::string head = s.includes;
            const std::int64_t head_lines = std::count(head.begin(), head.end(), '\n');
            // The main text fills the rest with bare line ends.
            const std::int64_t main_ends =
                s.limit - head_lines - included - s.added_lines + (s.files.empty() && over ? 1 : 0);
            const std::string result =
                f.compile(head + std::string(static_cast<std::size_t>(main_ends), '\n'));
            if (!over) {
                EXPECT_NE(result, "") << f.last_message();
                EXPECT_EQ(f.state.comp_line_count(), s.limit);
                continue;
            }
            EXPECT_EQ(result, "");
            EXPECT_FALSE(f.exists("prog.asm"));
            if (s.files.empty()) {
                EXPECT_EQ(f.last_message(), "The file " + f.path() + "prog.bas has "
                                                + std::to_string(s.limit + 1)
                                                + " lines, more than the " + std::to_string(s.limit)
                                                + " lines a source may have, and is not compiled.");
                continue;
            }
            const File& last = s.files.back();
            const std::int64_t counted = last.lines + 1 + (*last.last ? 1 : 0);
            EXPECT_NE(f.last_message().find(
                          "Include file " + f.path() + last.name + " has " + std::to_string(counted)
                          + " lines, which with the source and its other includes are more than "
                            "the "
                          + std::to_string(s.limit) + " lines a source may have."),
                      std::string::npos)
                << f.last_message();
        }
    }
}

// The source with its includes has the bytes of one source, counted as the user sees
// the text (a line end one byte, CR LF too), as the editors and the assembler count
// them: an editor's CR LF lines took room an include then lacked. At the bound it
// compiles; a byte more is refused naming the include's bytes so counted.
TEST(SourceLines, AtTheBoundOnBytesTheSourceWithItsIncludesCompiles)
{
    const auto limit = static_cast<std::size_t>(platform::source_bound.limit);
    const std::string head = "Include \"a.bas\"\r\n";
    // Comment lines of 4 KB ended by CR LF, filling the main text to 1 KB short of the
    // bound.
    const std::string comment = "' " + std::string(4092, 'x') + "\r\n";
    std::string main_text = head;
    const std::size_t comments = (limit - 1024) / (comment.size() - 1);
    main_text.reserve(head.size() + comments * comment.size());
    for (std::size_t i = 0; i < comments; ++i) main_text += comment;
    const std::size_t main_seen = text::seen_size(main_text);
    const std::size_t room = limit - main_seen;
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "a byte over" : "at the bound");
        CompileFolder f;
        // CR LF lines, then a last line without one, filling the room.
        std::string include;
        for (int i = 0; i < 10; ++i) include += "' a\r\n";
        const std::size_t seen = room + (over ? 1 : 0);
        include += "'" + std::string(seen - text::seen_size(include) - 1, 'y');
        ASSERT_EQ(text::seen_size(include), seen);
        f.write("a.bas", include);
        const std::string result = f.compile(main_text);
        if (!over) {
            EXPECT_NE(result, "") << f.last_message();
            continue;
        }
        EXPECT_EQ(result, "");
        EXPECT_NE(f.last_message().find(
                      "Include file " + f.path() + "a.bas has " + std::to_string(include.size())
                      + " bytes, " + std::to_string(seen)
                      + " as a source counts them, which with the source and its "
                        "other includes are more than the 16 MB a source may have."),
                  std::string::npos)
            << f.last_message();
    }
}

}   // namespace
}   // namespace basic
