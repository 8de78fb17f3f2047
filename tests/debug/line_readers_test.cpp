#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Before any Qt header: Qt's keywords would take the compiler's `emit`.
#include "basic/compiler_internal.h"

#include "asmedit/outside_assembler.h"
#include "basicedit/source_explorer_definition.h"
#include "basicedit/source_explorer_scan.h"
#include "core/hex_text.h"
#include "debug/breakpoints_listing.h"
#include "debug/watch_list.h"
#include "platform/plain_text.h"
#include "platform/print_layout.h"
#include "shell/files/basic_map.h"
#include "tests/debug/readers_folder.h"

#include <QString>

// Every reader that splits or counts lines takes them as the one rule does (CR LF, a
// lone LF or a lone CR ends a line; text::for_each_line, tested on its own in
// PlainText.CrLfALoneLfOrALoneCrEndsALine): one table of line ends, each reader fed
// lines of its own kind.
namespace {

using Lines = std::vector<std::string>;

using readers_test::Folder;

struct Reader {
    const char* name;
    // Line k (from 1) of the kind the reader looks for.
    std::function<std::string(int k)> line;
    // The lines the reader took from the text, in order: each of its own kind that it
    // found, as line() gives it, and the others as it holds them.
    std::function<Lines(const Folder&, const std::string& text)> read;
    bool holds_every_line;   // else only lines of its own kind show
    // What the compiler adds to a text by its own rules: an empty main text is one
    // empty line; an IncludeASM has one more line after a last line end.
    bool empty_text_is_a_line = false;
    bool line_after_a_last_end = false;
};

// The number in a line such as "Poke 12, 1" or "Dim v12 As Integer", from `at`.
int number_at(std::string_view l, std::size_t at)
{
    int k = 0;
    while (at < l.size() && text::is_digit(l[at])) k = k * 10 + (l[at++] - '0');
    return k;
}

std::string poke(int k)
{
    return "Poke " + std::to_string(k) + ", 1";
}

// The compiler's lines after the main text's: an include's, less its banner.
Lines include_lines(const Folder& f, const std::string& include_line)
{
    basic::CompilerState st;
    st.options.last_path = f.dir.string() + "/";
    Lines out;
    if (!basic::load_main_source(st, f.path("main.bas"), include_line)
        || !basic::expand_includes(st))
        return {"(refused)"};
    // The count the bound on lines is checked against is the lines made.
    EXPECT_EQ(st.comp_source_lines, st.comp_line_count());
    for (long n = st.comp_include_end_line.at(0) + 4; n <= st.comp_line_count(); ++n)
        out.emplace_back(st.line(n).source);
    return out;
}

const std::vector<Reader>& readers()
{
    static const std::string header = "; Compiled with: " + std::string(core::app_title) + " v"
                                      + std::string(core::app_version) + "\r\n";
    static const std::vector<Reader> rows = {
        {"the compiler's main text", poke,
         [](const Folder& f, const std::string& text) {
             basic::CompilerState st;
             Lines out;
             if (!basic::load_main_source(st, f.path("main.bas"), text)) return Lines{"(refused)"};
             for (long n = 1; n <= st.comp_line_count(); ++n) out.emplace_back(st.line(n).source);
             return out;
         },
         true, true},
        {"the compiler's Include", poke,
         [](const Folder& f, const std::string& text) {
             f.write("inc.bas", text);
             return include_lines(f, "Include \"inc.bas\"\r\n");
         },
         true},
        {"the compiler's IncludeASM", [](int k) { return "\tLD A," + std::to_string(k); },
         [](const Folder& f, const std::string& text) {
             f.write("inc.asm", text);
             Lines out = include_lines(f, "IncludeASM \"inc.asm\"\r\n");
             for (std::string& l : out) l = l.starts_with("ASM:") ? l.substr(4) : "(no ASM:)" + l;
             return out;
         },
         true, false, true},
        {"the statement map",
         [](int k) {
             return "0001   " + core::hex4(0x100 + k) + "             ; " + std::to_string(k)
                    + ": Poke";
         },
         [](const Folder& f, const std::string& text) {
             f.write("prog.bas", "End\r\n");
             f.write("prog.asm", "\tHALT\r\n");
             f.write("prog.lst", text);
             const shell::BasicMap m =
                 shell::build_basic_map(f.path("prog.hex"), f.path("prog.bas"));
             Lines out;
             for (int i = 0; i < m.basic_map_count(); ++i)
                 out.push_back(
                     "0001   " + core::hex4(m.basic_map_addrs[static_cast<std::size_t>(i)])
                     + "             ; "
                     + std::to_string(m.basic_map_lines[static_cast<std::size_t>(i)]) + ": Poke");
             return out;
         },
         false},
        {"the Breakpoints Manager's listing", [](int k) { return "0001   " + core::hex4(k); },
         [](const Folder&, const std::string& text) {
             const debug::ListingLines l = debug::read_listing_lines(text);
             Lines out;
             for (int n = 1; n <= l.listing_count(); ++n) out.emplace_back(l.raw_line(n));
             return out;
         },
         true},
        {"the watch list's listing",
         [](int k) {
             return ";       The address of 'v" + std::to_string(k) + "' (integer) (global) is 0x"
                    + core::hex4(0xFE00 + 2 * k) + " (IX-2)";
         },
         [](const Folder&, const std::string& text) {
             Lines out;
             for (const debug::WatchEntry& e : debug::listing_variables(header + text))
                 out.push_back(";       The address of '" + e.name + "' (integer) (global) is 0x"
                               + core::hex4(e.address) + " (IX-2)");
             return out;
         },
         false},
        {"the source explorer", [](int k) { return "Dim v" + std::to_string(k) + " As Integer"; },
         [](const Folder& f, const std::string& text) {
             Lines out;
             for (const std::string& e :
                  basicedit::explorer_build(text, f.dir.string() + "/").explorer_vars)
                 out.push_back("Dim v" + std::to_string(number_at(e, 1)) + " As Integer");
             return out;
         },
         false},
        {"the source explorer's Definition",
         [](int k) { return "Dim v" + std::to_string(k) + " As Integer"; },
         [](const Folder& f, const std::string& text) {
             // Each variable's line, as the editor's caret goes there: the lines
             // between hold no variable.
             Lines out;
             for (const std::string& e :
                  basicedit::explorer_build(text, f.dir.string() + "/").explorer_vars) {
                 const auto place =
                     basicedit::explorer_definition(text, basicedit::ExplorerTab::variables, e);
                 if (!place) return Lines{"(not found) " + e};
                 out.resize(static_cast<std::size_t>(std::max<int>(place->line, int(out.size()))));
                 out[static_cast<std::size_t>(place->line - 1)] =
                     "Dim v" + std::to_string(number_at(e, 1)) + " As Integer";
             }
             return out;
         },
         true},
        {"the outside assembler's listing", [](int k) { return "0001   " + core::hex4(k); },
         [](const Folder&, const std::string& text) {
             const std::string fixed = asmedit::fix_listing(text, "", "");
             Lines out;
             for (std::size_t at = 0; at < fixed.size();) {
                 const std::size_t end = fixed.find("\r\n", at);
                 if (end == std::string::npos) return Lines{"(no CR LF) " + fixed.substr(at)};
                 out.push_back(fixed.substr(at, end - at));
                 at = end + 2;
             }
             return out;
         },
         true},
        {"printing", poke,
         [](const Folder&, const std::string& text) {
             Lines out;
             for (const QString& l : platform::split_print_lines(QString::fromLatin1(text)))
                 out.push_back(l.toLatin1().toStdString());
             return out;
         },
         true},
    };
    return rows;
}

TEST(ReadersOfLines, EachSplitsAndCountsLinesByTheOneRule)
{
    // '#' stands for the next line of the reader's own kind.
    struct Shape {
        const char* what;
        const char* text;
    };
    const Shape shapes[] = {
        {"CR LF", "#\r\n#\r\n"}, {"LF", "#\n#\n"},
        {"CR", "#\r#\r"},        {"CR CR LF", "#\r\r\n#"},
        {"LF CR", "#\n\r#"},     {"no final end", "#\r\n#\n#"},
        {"empty", ""},
    };
    Folder f("corvantis_line_rule");
    f.write("prog.hex", ":00000001FF\r\n");
    for (const Reader& r : readers()) {
        for (const Shape& s : shapes) {
            SCOPED_TRACE(std::string(r.name) + ", " + s.what);
            std::string text;
            int k = 0;
            for (const char* c = s.text; *c; ++c)
                text += *c == '#' ? r.line(++k) : std::string(1, *c);
            Lines expected;
            text::for_each_line(text, [&](std::string_view l) {
                if (r.holds_every_line || !l.empty()) expected.emplace_back(l);
            });
            if (r.empty_text_is_a_line && text.empty()) expected.emplace_back();
            if (r.line_after_a_last_end
                && (text.empty() || text.back() == '\n' || text.back() == '\r'))
                expected.emplace_back();
            EXPECT_EQ(r.read(f, text), expected);
        }
    }
}

}   // namespace
