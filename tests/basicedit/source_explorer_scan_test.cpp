/*
 * Tests explorer_build, which reads a BASIC text line by line into five lists of display entries:
 * variables, symbols, subroutines, procedures and functions. Each entry carries its name, its type
 * and the scope it was declared in, and the full scope of each entry is kept beside the shown
 * text, which cuts it to 64 characters. Include lines are followed one level deep through an
 * IncludeReader, or through the disk reader when none is given, and the included entries come
 * after the main text's. explorer_select returns a tab's title, a sorted copy of its list and the
 * source index of each row; explorer_tab_from_setting maps a stored number to a tab. Two tests run
 * the real compiler to check that included files are found where compile_basic finds them.
 */
#include "basicedit/source_explorer_scan.h"

#include "basic/compiler.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <sys/stat.h>

using namespace basicedit;

namespace {

using Lines = std::vector<std::string>;

// Ends every line with CR LF, the last one too.
std::string crlf_text(const Lines& lines)
{
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    return t;
}

// A reader over named texts that counts its calls.
struct FakeFiles {
    std::map<std::string, std::string> files;
    std::map<std::string, int> reads;
    IncludeReader reader()
    {
        // The reader captures this, so the FakeFiles must outlive every use of the reader.
        return [this](const std::string& path, std::int64_t limit) -> std::optional<std::string> {
            ++reads[path];
            const auto it = files.find(path);
            // An absent file and one larger than the given limit are both reported as unreadable.
            if (it == files.end() || std::int64_t(it->second.size()) > limit) return std::nullopt;
            return it->second;
        };
    }
};

// Scans with a reader that has no files, so any Include finds nothing.
ExplorerLists scan(const std::string& text)
{
    FakeFiles none;
    return explorer_build(text, "/work/", none.reader());
}

// The five lists as the pane shows them, without the full scopes kept beside.
ExplorerLists shown_lists(ExplorerLists l)
{
    l.explorer_scopes.clear();
    l.explorer_var_scopes.clear();
    l.explorer_symbol_scopes.clear();
    return l;
}

void write_file(const std::filesystem::path& p, const std::string& bytes)
{
    // Binary mode writes the bytes exactly, with CR LF and lone LF unchanged.
    std::ofstream(p, std::ios::binary) << bytes;
}

}   // namespace

TEST(ExplorerScan, WrittenProgramGivesEveryListInTextOrder)
{
    // Dim a, b gives both names the one type. A label starts a subroutine only after End, and Proc
    // arguments are scoped to the procedure, with ByVal dropped.
    const ExplorerLists l = scan(crlf_text({
        "Dim a, b As Integer",
        "Const MAX = 100",
        "Symbol LED = 1",
        "main:",   // a label before "End" is no subroutine
        "End",
        "sub1:",
        "Dim c As Long",
        "Return",
        "Proc P(ByVal x As Short, y As Long)",
        "Dim t As Boolean",
        "End Proc",
        "Function F(n As Integer) As Single",
    }));
    EXPECT_EQ(l.explorer_vars, (Lines{"a   (integer) (global)", "b   (integer) (global)",
                                      "c   (long) (sub1)", "x   (short) (P)", "y   (long) (P)",
                                      "t   (boolean) (P)", "n   (integer) (F)"}));
    EXPECT_EQ(l.explorer_symbols, (Lines{"MAX   (const 100) (global)", "LED   (global)"}));
    EXPECT_EQ(l.explorer_subs, (Lines{"sub1"}));
    EXPECT_EQ(l.explorer_procs, (Lines{"P   (x short, y long)"}));
    // A function keeps the blank that ends every scanned line.
    EXPECT_EQ(l.explorer_funcs, (Lines{"F   (n integer) single "}));
}

TEST(ExplorerScan, LinesOfUnusualShapeAddShortenedEntriesOrNothing)
{
    struct Case {
        const char* name;
        Lines text;
        ExplorerLists expected;
    };
    // Each case shows how the scanner cuts lines by fixed positions and keywords. Only leading
    // TABs are removed, keywords are matched case-sensitively, and a comment mark hides the whole
    // line. Without the expected blanks, entries come out shortened or empty rather than rejected.
    const Case cases[] = {
        {"quoted constant keeps its quotes and blanks",
         {"Const T = \"a b\""},
         {.explorer_symbols = {"T   (const \"a b\") (global)"}}},
        {"constant without blanks round =",
         {"Const MAX=100"},
         {.explorer_symbols = {"MAX=100 (global)"}}},
        {"bare Const takes s less two characters as its value",
         {"Const"},
         {.explorer_symbols = {"   (const nst) (global)"}}},
        {"unknown type has no suffix", {"Dim x As Byte"}, {.explorer_vars = {"x (global)"}}},
        {"array keeps its bounds",
         {"Dim buf(10) As Integer"},
         {.explorer_vars = {"buf(10)   (integer) (global)"}}},
        {"Dim without As", {"Dim x"}, {}},
        {"lower-case dim", {"dim x As Integer"}, {}},
        {"lower-case as", {"Dim x as Integer"}, {}},
        {"leading TABs are removed",
         {"\t\tDim k As Long"},
         {.explorer_vars = {"k   (long) (global)"}}},
        {"TAB then comment", {"\t'Dim x As Integer"}, {}},
        {"comment after a statement", {"x = 1 ' Dim y As Long"}, {}},
        {"blank before the TAB keeps the TAB", {" \tDim x As Integer"}, {}},
        {"ASM: line is no label", {"End", "ASM: loop:"}, {}},
        {"label with Return after End",
         {"End", "loop: Return", "Dim z As Long"},
         {.explorer_vars = {"z   (long) (global)"}, .explorer_subs = {"loop"}}},
        {"label with End sets the after-end flag", {"stop: End", "s2:"}, {.explorer_subs = {"s2"}}},
        {"label inside a subroutine adds nothing",
         {"End", "s1:", "inner:", "Return"},
         {.explorer_subs = {"s1"}}},
        {"Proc without parentheses", {"Proc Q"}, {.explorer_procs = {""}}},
        {"Proc without closing parenthesis", {"Proc Q(a As Integer"}, {.explorer_procs = {"Q"}}},
        {"Function without parentheses", {"Function G"}, {.explorer_funcs = {""}}},
        {"argument without a blank after the comma loses a character",
         {"Proc P(a As Integer,b As Long)"},
         {.explorer_vars = {"a   (integer) (P)", "   (long) (P)"},
          .explorer_procs = {"P   (a integer,b long)"}}},
        {"function keeps ByVal, which becomes the argument's name",
         {"Function G(ByVal n As Integer) As Long"},
         {.explorer_vars = {"ByVal (G)"}, .explorer_funcs = {"G   (ByVal n integer) long "}}},
        {"ByRef and ByRefOut dropped in a procedure",
         {"Proc R(ByRef a As Long, ByRefOut b As Single)"},
         {.explorer_vars = {"a   (long) (R)", "b   (single) (R)"},
          .explorer_procs = {"R   (a long, b single)"}}},
        {"On adds interrupt and scopes what follows",
         {"End", "On Interrupt", "Dim i As Short"},
         {.explorer_vars = {"i   (short) (interrupt)"}, .explorer_subs = {"interrupt"}}},
        {"End Proc returns to global without ending the program",
         {"Proc P()", "End Proc", "s:"},
         {.explorer_procs = {"P   ()"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is scanned on its own, so no scope or after-End state carries over from one
        // case to the next.
        EXPECT_EQ(shown_lists(scan(crlf_text(c.text))), c.expected);
    }
}

TEST(ExplorerScan, TextWithoutLineEndIsOneLine)
{
    // Text without any line end is one line, and an empty text gives no entries.
    EXPECT_EQ(scan("Dim a As Long").explorer_vars, (Lines{"a   (long) (global)"}));
    EXPECT_EQ(scan("").explorer_vars, Lines{});
}

// A lone LF or CR ends a line, as the compiler reads a source: otherwise an
// included file written with LF line ends shows only what its first line holds.
TEST(ExplorerScan, LoneLineFeedOrCarriageReturnEndsALine)
{
    // Both the LF-only and the CR-only text give two variables.
    for (const char* text : {"Dim a As Long\nDim b As Short\n", "Dim a As Long\rDim b As Short"}) {
        EXPECT_EQ(scan(text).explorer_vars, (Lines{"a   (long) (global)", "b   (short) (global)"}));
    }
}

TEST(ExplorerScan, IncludedFileFollowsTheMainTextAndIsMarked)
{
    FakeFiles f;
    // In an included file a label starts a subroutine without End. The scope then passes on to IP
    // and IF1, so the Const and Symbol after the function belong to IF1, and On Interrupt changes
    // the scope without adding a subroutine entry.
    f.files["/src/inc.bas"] = crlf_text({
        "Dim g As Short",
        "helper:",   // no "End" is needed in an included file
        "Dim h As Long",
        "Return",
        "Proc IP(k As Integer)",
        "End Proc",
        "Function IF1(v As Long) As Long",
        "Const C = 2",
        "Symbol S = 3",
        "On Interrupt",   // scopes, adds no entry
        "Dim w As Single",
    });
    const ExplorerLists l = explorer_build(
        crlf_text({"Include \"inc.bas\"", "Dim m As Long", "End", "tail:"}), "/src/", f.reader());
    // The main text's m comes first although the Include line precedes it, so included files are
    // scanned after the main text.
    EXPECT_EQ(l.explorer_vars,
              (Lines{"m   (long) (global)", "g   (short) (global) (included)",
                     "h   (long) (helper) (included)", "k   (integer) (IP) (included)",
                     "v   (long) (IF1) (included)", "w   (single) (interrupt) (included)"}));
    EXPECT_EQ(l.explorer_symbols,
              (Lines{"C   (const 2) (IF1) (included)", "S   (IF1) (included)"}));
    EXPECT_EQ(l.explorer_subs, (Lines{"tail", "helper (included)"}));
    EXPECT_EQ(l.explorer_procs, (Lines{"IP   (k integer) (included)"}));
    // The double blank is the blank that ends the function entry followed by " (included)".
    EXPECT_EQ(l.explorer_funcs, (Lines{"IF1   (v long) long  (included)"}));
}

TEST(ExplorerScan, IncludedFilesRunOnInOneScopeAndDoNotIncludeFurther)
{
    FakeFiles f;
    // The first file leaves its subroutine open; the second one's label is then
    // inside it, and its own Include line is not followed.
    f.files["/src/a.bas"] = "open:\r\nDim x As Long";
    f.files["/src/b.bas"] = "Include \"c.bas\"\r\nnext:\r\nReturn\r\nlater:";
    f.files["/src/c.bas"] = "Dim never As Long";
    const ExplorerLists l = explorer_build(
        crlf_text({"Include \"a.bas\"", "Include \"b.bas\"", "IncludeASM \"c.bas\""}), "/src/",
        f.reader());
    EXPECT_EQ(l.explorer_vars, (Lines{"x   (long) (open) (included)"}));
    EXPECT_EQ(l.explorer_subs, (Lines{"open (included)", "later (included)"}));
    EXPECT_EQ(f.reads.count("/src/c.bas"), 0u);
}

TEST(ExplorerScan, IncludeLineNamesItsFileByTheFirstQuotedText)
{
    struct Case {
        const char* line;
        const char* path_read;   // "" for none
    };
    // The first quoted text names the file. Backslashes become slashes, and a name not starting
    // with "/" is joined to the source folder, even with a drive letter. An unquoted name, an
    // unclosed quote or a lower-case include reads nothing.
    const Case cases[] = {
        {"Include \"inc.bas\"", "/src/inc.bas"},
        // A name with a folder that does not start at the root lies beside the source,
        // as the compile reads it.
        {"Include \"lib/inc.bas\"", "/src/lib/inc.bas"},
        {"Include \"C:\\lib\\inc.bas\"", "/src/C:/lib/inc.bas"},
        {"Include \"/abs/inc.bas\" and \"other.bas\"", "/abs/inc.bas"},
        {"Include inc.bas", ""},
        {"Include \"inc.bas", ""},
        {"include \"inc.bas\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeFiles f;
        explorer_build(c.line, "/src/", f.reader());
        if (*c.path_read == '\0') {
            EXPECT_TRUE(f.reads.empty());
        } else {
            // Exactly one read, of exactly that path.
            EXPECT_EQ(f.reads, (std::map<std::string, int>{{c.path_read, 1}}));
        }
    }
}

TEST(ExplorerScan, FileIncludedTwiceIsReadAndListedOnce)
{
    FakeFiles f;
    f.files["/src/inc.bas"] = "Dim g As Short";
    f.files["/src/other.bas"] = "Dim o As Long";
    const ExplorerLists l = explorer_build(
        crlf_text({"Include \"inc.bas\"", "Include \"inc.bas\"", "Include \"gone.bas\"",
                   "Include \"other.bas\"", "Include \"gone.bas\"", "Include \"inc.bas\""}),
        "/src/", f.reader());
    EXPECT_EQ(l.explorer_vars,
              (Lines{"g   (short) (global) (included)", "o   (long) (global) (included)"}));
    // Each path is read once, even one that cannot be read (gone.bas), and a file's entries are
    // listed once however often it is included.
    EXPECT_EQ(f.reads, (std::map<std::string, int>{
                           {"/src/inc.bas", 1}, {"/src/gone.bas", 1}, {"/src/other.bas", 1}}));
}

// Entries name their scope by its first 64 characters, so a long procedure name
// with many variables cannot make the lists grow with the square of the text.
TEST(ExplorerScan, ListsStayInProportionToTheText)
{
    // The procedure name is 20000 characters and has 2000 variables; if every entry copied it
    // whole, the lists would hold about 40 MB.
    const std::string name(20000, 'p');
    std::string text = "Dim g As Short\r\nEnd\r\nProc " + name + "(a As Integer, b As Long)\r\n";
    for (int i = 0; i < 2000; ++i) text += "Dim v" + std::to_string(i) + " As Short\r\n";
    text += "End Proc\r\n" + name + ":\r\nConst K = 1\r\nReturn\r\n";
    FakeFiles f;
    f.files["/src/inc.bas"] = text;
    // The 200 includes all name one file, which is read once, so the lists hold the main text's
    // 2003 variables (g, a, b, v0 to v1999) twice.
    for (int i = 0; i < 200; ++i) text += "Include \"inc.bas\"\r\n";
    const ExplorerLists l = explorer_build(text, "/src/", f.reader());
    const std::string shown = name.substr(0, 64);
    ASSERT_EQ(l.explorer_vars.size(), 2 * (1 + 2 + 2000));   // the main text and one include
    EXPECT_EQ(l.explorer_vars[1], "a   (integer) (" + shown + ")");
    EXPECT_EQ(l.explorer_vars[3], "v0   (short) (" + shown + ")");
    EXPECT_EQ(l.explorer_symbols[0], "K   (const 1) (" + shown + ")");
    // What each entry belongs to is kept whole, beside what it shows.
    EXPECT_EQ(explorer_scope_of(l, ExplorerTab::variables, 0), "global");
    // Index 2003 is the included copy of g, so 2003 + 3 is the included v0.
    EXPECT_EQ(explorer_scope_of(l, ExplorerTab::variables, 1), name);
    EXPECT_EQ(explorer_scope_of(l, ExplorerTab::variables, 2002), name);
    EXPECT_EQ(explorer_scope_of(l, ExplorerTab::variables, 2003 + 3), name);   // included
    EXPECT_EQ(explorer_scope_of(l, ExplorerTab::symbols, 0), name);
    // An index past the end, and a tab for which these tests expect no scope (procedures), both
    // give an empty string.
    EXPECT_EQ(explorer_scope_of(l, ExplorerTab::variables, l.explorer_vars.size()), "");
    EXPECT_EQ(explorer_scope_of(l, ExplorerTab::procedures, 0), "");
    std::size_t bytes = 0;
    for (const auto* list : {&l.explorer_vars, &l.explorer_symbols, &l.explorer_subs,
                             &l.explorer_procs, &l.explorer_funcs, &l.explorer_scopes})
        for (const std::string& entry : *list) bytes += entry.size();
    // The total bytes of all lists stay below four times the input text.
    EXPECT_LT(bytes, 4 * (text.size() + f.files["/src/inc.bas"].size()));
}

TEST(ExplorerScan, FilesOnDiskAreReadOnlyWhenRegular)
{
    // No reader is passed, so files are read from disk. The missing file, the pipe and the folder
    // each add nothing; the LF-only file still splits into two lines, and the backslashed absolute
    // path is found.
    corvantis_test::TempFolder dir;
    const std::string folder = dir.path().string() + "/";
    std::filesystem::create_directory(dir.path() / "sub");
    write_file(dir.path() / "inc.bas", "Dim a As Long\r\n");
    write_file(dir.path() / "sub" / "lf.bas", "Dim b As Short\nDim c As Single\n");
    // Opening a pipe for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.bas").c_str(), 0600), 0);
    std::string backslashed = folder + "sub/lf.bas";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const ExplorerLists l = explorer_build(crlf_text({
                                               "Include \"inc.bas\"",
                                               "Include \"missing.bas\"",
                                               "Include \"pipe.bas\"",
                                               "Include \"sub\"",   // a folder
                                               "Include \"" + backslashed + "\"",
                                           }),
                                           folder);
    EXPECT_EQ(l.explorer_vars,
              (Lines{"a   (long) (global) (included)", "b   (short) (global) (included)",
                     "c   (single) (global) (included)"}));
}

// The scan finds an included file exactly where the compiler does.
TEST(ExplorerScan, IncludedFileIsFoundWhereTheCompilerFindsIt)
{
    corvantis_test::TempFolder dir;
    const std::string folder = dir.path().string() + "/";
    std::filesystem::create_directory(dir.path() / "sub");
    write_file(dir.path() / "sub" / "inc.bas", "Dim g As Short\r\n");
    write_file(dir.path() / "inc.bas", "Dim g As Short\r\n");
    std::string backslashed = folder + "sub/inc.bas";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // The names cover a relative path, an absolute path, its backslashed form, a path into a
    // subfolder and a file that does not exist.
    for (const std::string& name : {std::string("inc.bas"), folder + "sub/inc.bas", backslashed,
                                    std::string("sub/inc.bas"), std::string("missing.bas")}) {
        SCOPED_TRACE(name);
        // "g = 1" compiles only if the included file declares g, so a clean compile means the
        // include was found.
        const std::string text = "Include \"" + name + "\"\r\ng = 1\r\nEnd\r\n";
        basic::CompilerState st;
        st.options.last_path = folder;
        st.options.folder = platform::reach(folder, platform::LastPart::folder);
        std::string result;
        basic::compile_basic(st, "prog.bas", text, result);
        const bool compiled = st.compile_error_line == 0;
        // An entry is listed exactly when the compile found the file, and the last compiler
        // message is shown on a mismatch.
        const bool listed = !explorer_build(text, folder).explorer_vars.empty();
        EXPECT_EQ(listed, compiled) << (st.shown_messages.empty() ? "" : st.shown_messages.back());
    }
}

TEST(ExplorerSelect, ShownListHasItsHeaderAndSortsOnlyTheCopy)
{
    ExplorerLists l;
    l.explorer_vars = {"b (global)", "ab (global)", "a   (integer) (global)",
                       "B (global)", "a (global)",  "b (global)"};
    l.explorer_symbols = {"S   (global)"};
    l.explorer_funcs = {"F   () long "};
    const ExplorerLists before = l;
    // Upper case before lower case, a blank before letters, a beginning first.
    EXPECT_EQ(explorer_select(l, ExplorerTab::variables, true),
              (ExplorerShown{"Variables",
                             {"B (global)", "a   (integer) (global)", "a (global)", "ab (global)",
                              "b (global)", "b (global)"},
                             {3, 2, 4, 1, 0, 5}}));
    // Unsorted, the rows are the list as it is, and sorting leaves the stored lists untouched.
    EXPECT_EQ(explorer_select(l, ExplorerTab::variables, false).explorer_rows, l.explorer_vars);
    EXPECT_EQ(l, before);
    struct Case {
        ExplorerTab tab;
        const char* title;
        Lines rows;
        std::vector<std::size_t> entries;
    };
    const Case cases[] = {
        {ExplorerTab::symbols, "Symbols & Constants", {"S   (global)"}, {0}},
        {ExplorerTab::subroutines, "Subroutines", {}, {}},
        {ExplorerTab::procedures, "Procedures", {}, {}},
        {ExplorerTab::functions, "Functions", {"F   () long "}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(explorer_select(l, c.tab, true), (ExplorerShown{c.title, c.rows, c.entries}));
    }
}

TEST(ExplorerSelect, LatinOneLettersSortAfterAscii)
{
    ExplorerLists l;
    l.explorer_subs = {"\xE9t\xE9", "z", "Z"};
    // The 0xE9 bytes compare as unsigned, so they sort after every ASCII letter.
    EXPECT_EQ(explorer_select(l, ExplorerTab::subroutines, true).explorer_rows,
              (Lines{"Z", "z", "\xE9t\xE9"}));
}

TEST(ExplorerSelect, StoredSelectionOutsideOneToFiveIsTheFirstTab)
{
    const std::pair<long, ExplorerTab> cases[] = {
        {1, ExplorerTab::variables},  {2, ExplorerTab::symbols},    {3, ExplorerTab::subroutines},
        {4, ExplorerTab::procedures}, {5, ExplorerTab::functions},  {0, ExplorerTab::variables},
        {6, ExplorerTab::variables},  {-1, ExplorerTab::variables},
    };
    for (const auto& [stored, tab] : cases) {
        SCOPED_TRACE(stored);
        // Only the values 1 to 5 select their tab; any other stored number selects the variables
        // tab.
        EXPECT_EQ(explorer_tab_from_setting(stored), tab);
    }
}
