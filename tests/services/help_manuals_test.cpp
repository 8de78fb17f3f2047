/*
 * Checks the shipped help manuals against the program itself. Each manual is parsed with
 * parse_help_text, and `examples` gathers its code blocks, which are then compiled, assembled or
 * built with the system C compiler to show they work as the text claims. Other tests look for
 * exact sentences in the flattened topics text and in README.md and ARCHITECTURE.md, which are
 * read from CORVANTIS_SOURCE_DIR and passed through `one_line` so that wrapping does not matter.
 * The byte and line bounds in those sentences are built from the program's own bound constants
 * through `grouped` and `mb`, so a changed bound fails the matching sentence until the manual
 * follows it.
 */
#include "services/help/help_documents.h"
#include "services/help/help_navigation.h"
#include "services/help/help_text.h"

#include "asm/assembler.h"
#include "basic/compiler_state.h"
#include "basic/keyword_table.h"
#include "debug/log_records.h"
#include "debug/watch_list.h"
#include "platform/file_read.h"
#include "shell/files/file_bounds.h"
#include "core/hex_text.h"
#include "tests/basic/compiler_run_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace services;

namespace {

// The manuals the encoding test walks, in this order; the trace names each one by its file name.
constexpr DocKind manuals[] = {DocKind::topics, DocKind::reference, DocKind::modules};

// A run of consecutive code lines: each one in the manuals is a whole program.
struct Example {
    // Index into doc_lines of the example's first code line; the trace adds one to show it as a
    // line number.
    int first_line = 0;
    std::string source;   // the lines, each ended by CR LF
    std::string output;   // what the "Output: " line after it says, when there is one
    // False when the line after the run is missing, is not a term line, or does not begin with
    // "Output: "; output then stays empty.
    bool has_output = false;
};

// Scans the document once and makes each maximal run of code-styled lines one Example, so two runs
// separated by any other line are two programs.
std::vector<Example> examples(const HelpDocument& doc)
{
    constexpr std::string_view output_label = "Output: ";
    std::vector<Example> found;
    const auto& lines = doc.doc_lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].style != LineStyle::code) continue;
        Example e;
        e.first_line = static_cast<int>(i);
        // The inner loop leaves i on the first line after the run, which is never code. The outer
        // ++i then steps past it, so no run is split or missed.
        for (; i < lines.size() && lines[i].style == LineStyle::code; ++i)
            e.source += lines[i].text + "\r\n";
        // Only a term line right after the run counts as its output. The label is cut off, so
        // output holds exactly the text after "Output: ".
        if (i < lines.size() && lines[i].style == LineStyle::term
            && lines[i].text.starts_with(output_label)) {
            e.has_output = true;
            e.output = lines[i].text.substr(output_label.size());
        }
        // Every run is kept, with or without an output line; callers choose what to do with each
        // by has_output.
        found.push_back(e);
    }
    return found;
}

// A topic's lines, from its heading to the next topic's: their indexes and their text,
// each ended by "\n".
struct Topic {
    std::size_t first = 0, end = 0;
    std::string text;
};

// Finds the first topic line whose text equals heading exactly. If there is none, first ends at
// lines.size(), the second loop never runs and text stays empty, which callers check.
Topic topic_of(const HelpDocument& doc, std::string_view heading)
{
    Topic t;
    const auto& lines = doc.doc_lines;
    while (t.first < lines.size()
           && !(lines[t.first].style == LineStyle::topic && lines[t.first].text == heading))
        ++t.first;
    for (t.end = t.first; t.end < lines.size(); ++t.end) {
        // The heading is itself topic-styled, so the t.end > t.first test keeps it from ending the
        // range at once. end stops at the next topic line or at the document's end, giving the
        // half-open range [first, end).
        if (t.end > t.first && lines[t.end].style == LineStyle::topic) break;
        t.text += lines[t.end].text + "\n";
    }
    return t;
}

// What an assembly gives, line by line: the address and bytes of each line that has
// bytes, and each line's error.
std::string assembled(std::string_view source)
{
    // Assembled with a default-constructed second argument, as every row below is, so a source
    // without ORG starts at address 0000.
    const assembler::Assembly a = assembler::assemble_text(source, {});
    std::string out;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const assembler::LineRecord& r = a.lines[i];
        // opcode_text and line_error take 1-based line numbers while a.lines is indexed from 0.
        const int line = static_cast<int>(i) + 1;
        const std::string bytes = assembler::opcode_text(a, line);
        std::string what;
        if (!bytes.empty()) what = core::hex4(r.address) + " " + bytes;
        // An error replaces any bytes of the same line, so an erroneous line shows only "line N:
        // message".
        if (r.has_error)
            what =
                "line " + std::to_string(line) + ": " + std::string(assembler::line_error(a, line));
        // Lines with neither bytes nor an error are left out. For example, a source of three DS
        // lines and a NOP gives only "0006 00", the NOP at the address the reserved space leaves.
        if (what.empty()) continue;
        // Rows are joined by " / ", and the first gets no separator.
        out += (out.empty() ? "" : " / ") + what;
    }
    return out;
}

}   // namespace

TEST(HelpManuals, EachManualIsCrLfAsciiTextWithTopics)
{
    for (const DocKind k : manuals) {
        const std::string text = shipped_help_text(k);
        SCOPED_TRACE(std::string(help_document_file(k).file_name));
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text.ends_with("\r\n"));
        // Each byte must be printable ASCII, a TAB, or one half of a CR LF pair. A bare CR or bare
        // LF fails because its neighbour test is false.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const bool line_end = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                                  || (c == '\n' && i > 0 && text[i - 1] == '\r');
            ASSERT_TRUE(line_end || c == '\t' || (c >= 32 && c < 127))
                << "byte " << int(c) << " at offset " << i;
        }
        const HelpDocument doc = parse_help_text(text);
        ASSERT_FALSE(doc.topic_entries.empty());
        // The first entry must be a topic, so no subtopic or keyword entry comes before the
        // manual's first heading.
        EXPECT_EQ(doc.topic_entries.front().kind, EntryKind::topic);
    }
}

TEST(HelpManuals, EveryCompilerKeywordReachesAnEntryOfTheReferenceManual)
{
    const HelpDocument doc = parse_help_text(shipped_help_text(DocKind::reference));
    // Each keyword of the compiler's table is looked up as a statement, so a keyword the manual
    // does not reach fails with its name in the message.
    for (const std::string& keyword : basic::standard_keyword_table().basic_keywords)
        EXPECT_TRUE(focus_keyword(doc, DocKind::reference, keyword).has_value()) << keyword;
}

// Each example compiles, assembles without an error and, where the manual shows
// what it prints, sends exactly that to port 1.
TEST(HelpManuals, EveryExampleOfTheReferenceManualCompilesAndPrintsWhatItSays)
{
    const HelpDocument doc = parse_help_text(shipped_help_text(DocKind::reference));
    const std::vector<Example> all = examples(doc);
    // A floor on the count keeps the loop from passing with nothing in it if the parser finds few
    // or no code lines.
    EXPECT_GE(all.size(), 20u);
    for (const Example& e : all) {
        SCOPED_TRACE(testing::Message() << "example at line " << e.first_line + 1 << ":\n"
                                        << e.source);
        basic::testing::CompileFolder f;
        // Examples without an Output line are only compiled and assembled. The generated asm text
        // is assembled again, since a zero compile_error_line alone does not show that it
        // assembles.
        if (!e.has_output) {
            f.compile(e.source);
            ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
            const assembler::Assembly a = assembler::assemble_text(f.asm_text(), {});
            EXPECT_EQ(a.error_count, 0) << assembler::assembler_error_list(a);
            continue;
        }
        // Examples with an Output line are run through print_run on port 1, with 3000000 passed to
        // it as it stands. What was sent must equal the manual's Output text exactly, with no
        // trimming.
        const basic::testing::PrintRun run = basic::testing::print_run(f, e.source, 1, 3000000);
        EXPECT_EQ(run.sent, e.output);
    }
}

// The module of the external modules manual builds as the manual says, against
// the interface header of this source tree.
TEST(HelpManuals, TheModuleExampleBuildsAsASharedLibrary)
{
    const HelpDocument doc = parse_help_text(shipped_help_text(DocKind::modules));
    std::string c_source;
    // If several examples mention corvantis_module_create, the last one found is the one built.
    for (const Example& e : examples(doc))
        if (e.source.find("corvantis_module_create") != std::string::npos) c_source = e.source;
    ASSERT_FALSE(c_source.empty()) << "no example defines corvantis_module_create";

    // The temporary directory and the files written into it are removed when dir goes out of scope
    // at the end of the test.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("counter.c")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c_source.data(), static_cast<qint64>(c_source.size()));
    file.close();
    // CORVANTIS_SOURCE_DIR is a string macro spliced into the literal, so the folder is fixed when
    // the test is built.
    const QString abi_folder = QStringLiteral(CORVANTIS_SOURCE_DIR "/views");
    ASSERT_TRUE(QFile::exists(abi_folder + QStringLiteral("/module_abi.h")))
        << "module_abi.h not found in " << abi_folder.toStdString();
    QProcess cc;
    cc.setWorkingDirectory(dir.path());
    // -Werror turns every warning that -Wall enables into a failure, so the manual's module must
    // compile without warnings. -I lets it include module_abi.h from the views folder checked
    // above.
    cc.start(QStringLiteral("cc"),
             {QStringLiteral("-shared"), QStringLiteral("-fPIC"), QStringLiteral("-Wall"),
              QStringLiteral("-Werror"), QStringLiteral("-I") + abi_folder, QStringLiteral("-o"),
              QStringLiteral("libcounter.so"), QStringLiteral("counter.c")});
    // waitForFinished returns false when cc could not be started or did not end within 60 seconds.
    ASSERT_TRUE(cc.waitForFinished(60000)) << "the C compiler cc did not run";
    // Compiler diagnostics are printed from standard error when the exit code is not zero.
    EXPECT_EQ(cc.exitCode(), 0) << cc.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("libcounter.so"))));
}

// What Help Topics says of an assembler source line is what the assembler does: each
// row quotes the topic and shows it on a source. The topic's example assembles whole.
TEST(HelpManuals, WhatHelpTopicsSaysOfSourceLinesTheAssemblerDoes)
{
    const HelpDocument doc = parse_help_text(shipped_help_text(DocKind::topics));
    const Topic topic = topic_of(doc, "Assembler Source Lines");
    // An empty text means the heading was not found, because a found topic always holds at least
    // its heading line.
    ASSERT_FALSE(topic.text.empty()) << "no topic Assembler Source Lines in helptopics.txt";
    std::vector<Example> shown;
    // Only examples whose first line lies inside the topic's [first, end) range count, and exactly
    // one such example is expected.
    for (const Example& e : examples(doc))
        if (std::size_t(e.first_line) >= topic.first && std::size_t(e.first_line) < topic.end)
            shown.push_back(e);
    ASSERT_EQ(shown.size(), 1u);
    // The expected text lists every line of that example that gives bytes, in the format
    // `assembled` produces.
    EXPECT_EQ(assembled(shown[0].source),
              "0100 06 03 / 0102 10 FE / 0104 21 08 01 / 0107 76 / "
              "0108 48 69 0D 0A 00");

    struct Row {
        const char* said;     // in the topic, word for word
        const char* source;   // each line ended by CR LF
        const char* gives;    // by `assembled`
    };
    // Each row's sentence must appear verbatim in the topic text. Its source, assembled alone,
    // must give exactly `gives`, errors and their quoted operands included.
    const Row rows[] = {
        {"ld a,5 is LD A,5", "\tld a,5\r\n", "0000 3E 05"},
        {"Loop and LOOP are one label", "Loop\tJP LOOP\r\n", "0000 C3 00 00"},
        {"START: and START are the same label", "START:\tNOP\r\nSTART\tNOP\r\n",
         "0000 00 / line 2: Duplicate label."},
        {"NOP typed in column 1 defines a label named NOP, gives no byte and no error",
         "NOP\r\n\tJP NOP\r\n", "0000 C3 00 00"},
        {"A word in column 1 that begins with a letter or \"_\" is a label",
         "_X\tNOP\r\n\tJP _X\r\n", "0000 00 / 0001 C3 00 00"},
        {".ORG 100H there is the directive, and 1NOP gives \"Unrecognized instruction.\"",
         ".ORG 100H\r\n\tNOP\r\n1NOP\r\n", "0100 00 / line 3: Unrecognized instruction. '1NOP'"},
        {"LOOP:NOP is one label named LOOP:NOP", "LOOP:NOP\r\n\tJP LOOP:NOP\r\n", "0000 C3 00 00"},
        {"one that begins with IX or IY is the index register", "IXTAB\tEQU 5\r\n\tLD A,IXTAB\r\n",
         "line 2: Unrecognized instruction. 'LD A,IX\xB1<num>'"},
        {"a comment may fill a line, from column 1 too", "; NOP\r\n\tNOP ; HALT\r\n", "0000 00"},
        {"In LD A,';' the semicolon between the quotes is the operand", "\tLD A,';'\r\n",
         "0000 3E 3B"},
        {"ORG address - also .ORG:", "\t.ORG 10H\r\n\tNOP\r\n", "0010 00"},
        {"a name in it must be defined on a line above", "\tORG X\r\nX\tEQU 1\r\n",
         "line 1: Invalid argument of the ORG directive. 'X' (0-FFFFh value expected)"},
        {"EQU value - also .EQU:", "X\t.EQU 7\r\n\tLD A,X\r\n", "0000 3E 07"},
        {"(COUNT EQU 3) and may be indented", "\tCOUNT EQU 3\r\n\tLD A,COUNT\r\n", "0000 3E 03"},
        {"DB bytes - also .DB, DEFB, .DEFB:", "\t.DB 1\r\n\tDEFB 2\r\n\t.DEFB -128\r\n",
         "0000 01 / 0001 02 / 0002 80"},
        {"(DB 'Hi',0 gives three bytes)", "\tDB 'Hi',0\r\n", "0000 48 69 00"},
        {"a TAB between quotes gives 20H, as a blank does", "\tDB 'a\tb',\"\t\"\r\n",
         "0000 61 20 62 20"},
        {"(DW \"Hi\" gives 0048H and 0069H)", "\tDW \"Hi\"\r\n", "0000 48 00 69 00"},
        {"DW words - also .DW, DEFW, .DEFW:", "\t.DW 1234H\r\n\tDEFW -1\r\n\t.DEFW 65535\r\n",
         "0000 34 12 / 0002 FF FF / 0004 FF FF"},
        {"DS count - also .DS, DEFS, .DEFS:", "\t.DS 1\r\n\tDEFS 2\r\n\t.DEFS 3\r\n\tNOP\r\n",
         "0006 00"},
        {"END - also .END: the lines after it are assembled too", "\tEND\r\n\tNOP\r\n\t.END\r\n",
         "0000 00"},
        {"Decimal - 255, D'255' or .255", "\tDB 255,D'255',.255\r\n", "0000 FF FF FF"},
        {"Hexadecimal - 0FFH, $FF, 0xFF, &HFF, &FF or H'FF'",
         "\tDB 0FFH,$FF,0xFF,&HFF,&FF,H'FF'\r\n", "0000 FF FF FF FF FF FF"},
        {"a label of the same name comes first", "FFH\tEQU 1\r\n\tDB FFH,0FFH\r\n", "0000 01 FF"},
        {"Binary - 11111111B, %11111111, 0b11111111 or B'11111111'",
         "\tDB 11111111B,%11111111,0b11111111,B'11111111'\r\n", "0000 FF FF FF FF"},
        {"Character - 'A', \"A\" or A'A', the code of the character (65 here)",
         "\tDB 'A',\"A\",A'A'\r\n", "0000 41 41 41"},
        {"A number may begin with one #, and its letters may be capitals or not",
         "\tDB #10,0ffh,0Ffh\r\n", "0000 0A FF FF"},
        {"A number of 1000000000 or more can not be read", "\tLD HL,1000000000\r\n",
         "line 1: Invalid argument of the instruction. '1000000000'"},
        {"so 8*2/4 is 8*(2/4), that is 0", "\tDB 8*2/4,8/4*2,10-2+3,7/2,7\\4\r\n",
         "0000 00 04 0B 04 03"},
        {"a half to the even one: 5/2 is 2, 7/2 is 4", "\tDB 5/2,7/2,-5/2,9/2\r\n",
         "0000 02 04 FE 04"},
        {"A minus sign right after + belongs to the value (5+-3 is 2)", "\tDB 5+-3,5+-3*2\r\n",
         "0000 02 FF"},
        {"any other operator followed by a sign (5*-3, 5--3, 5++3) can not be read",
         "\tLD A,5*-3\r\n\tLD A,5--3\r\n\tLD A,5++3\r\n",
         "line 1: Invalid argument of the instruction. '5*-3' / "
         "line 2: Invalid argument of the instruction. '5--3' / "
         "line 3: Invalid argument of the instruction. '5++3'"},
        {"(low 1234H is 34H, high 1234H is 12H)", "\tDB low 1234H,high 1234H,upper 123456H\r\n",
         "0000 34 12 12"},
        {"also written PC: JR $ jumps to itself", "\tNOP\r\n\tJR $\r\n\tDW PC\r\n",
         "0000 00 / 0001 18 FE / 0003 03 00"},
        {"a label typed there is read as an instruction (\"Unrecognized instruction.\")",
         "\tNOP\r\n\tLOOP:\r\n", "0000 00 / line 2: Unrecognized instruction. 'LOOP:'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.said);
        // A missing sentence and a wrong result are separate expectations, so both can be reported
        // for the same row.
        EXPECT_NE(topic.text.find(r.said), std::string::npos) << "not in the topic";
        EXPECT_EQ(assembled(r.source), r.gives);
    }
}

namespace {

// A number as the manuals write it: 4,000,000.
std::string grouped(long long n)
{
    // Inserting from the right keeps the earlier positions valid. For 4000000 the string has 7
    // characters, so commas go in at 4 and then at 1, giving 4,000,000; below 1000 the loop never
    // runs.
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// A byte bound as the manuals write it: 16 MB.
std::string mb(std::int64_t bytes)
{
    // Integer division by 1024 * 1024 drops any remainder, so only a whole number of megabytes is
    // written.
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// A text with every run of blanks and line ends one blank: the README wraps its lines.
std::string one_line(std::string text)
{
    std::string out;
    for (char c : text) {
        // Only spaces, CR and LF count as blanks; a TAB is kept as it is.
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        // Leading blanks and every blank after a space are dropped, so "a \r\n b" becomes "a b"; a
        // single trailing blank can remain.
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

}   // namespace

// What Help Topics and the README say of the files read from outside is what the
// program does: who tells a refused listing and how, when a load reads it, the bounds
// in bytes and in lines (each read from the program's own), the log shown after a run,
// and the input terminal that is off until it has a port. The old, wrong sentences are
// gone.
TEST(HelpManuals, WhatTheManualsSayOfTheFilesReadIsWhatTheProgramDoes)
{
    QFile readme_file(QStringLiteral(CORVANTIS_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme_file.open(QIODevice::ReadOnly)) << "no README at " CORVANTIS_SOURCE_DIR;
    // The README is flattened like the topics text, so a sentence matches however its lines were
    // wrapped.
    const std::string readme = one_line(readme_file.readAll().toStdString());
    const std::string topics = one_line(shipped_help_text(DocKind::topics));
    // The line limits are read through *, so the source and listing bounds must each carry one.
    // Both grouped and mb take the program's values, so a changed bound changes the sentence
    // looked for.
    const std::string source_lines = grouped(*platform::source_bound.line_limit);
    const std::string listing_lines = grouped(*shell::listing_bound.line_limit);
    const std::string source = mb(platform::source_bound.limit);
    const std::string listing = mb(shell::listing_bound.limit);
    const std::string program = mb(shell::program_file_bound.limit);
    const std::string log = mb(debug::log_file_bound.limit);
    const std::string watch = mb(debug::watch_file_bound.limit);
    struct Row {
        const std::string* document;
        const char* name;
        std::string said;   // word for word, or (with `gone`) never
        // When true, the row passes only if the sentence is absent from its document.
        bool gone = false;
    };
    // Sentences are joined from literals and the computed numbers, so each must match the
    // flattened text character for character, punctuation included.
    const Row rows[] = {
        {&topics, "Help Topics",
         "At a load it is read for Basic Program Tracking and the watch list only when the .bas "
         "and .asm of the same name lie beside the program; a larger one is then told in a pop-up"},
        {&topics, "Help Topics",
         "The Breakpoints Manager, a window you open, tells a larger one in a box and shows the "
         "listing it makes from memory; it also refuses a listing of more than "
             + listing_lines + " lines"},
        {&topics, "Help Topics",
         "a source with all its includes has at most " + source_lines
             + " lines, counted as the compiler numbers them"},
        {&topics, "Help Topics", "File included by a BASIC source - " + source + ", as a source"},
        {&topics, "Help Topics",
         "and at most " + source_lines + " lines, as each line costs the assembly"},
        {&topics, "Help Topics",
         "Intel HEX program (Load Program, the last program at the start) - " + program},
        {&topics, "Help Topics", "Simulation log (Open Log File) - " + log},
        {&topics, "Help Topics", "Listing beside a program - " + listing},
        {&topics, "Help Topics",
         "watch.dat, your own watch variables - " + watch
             + "; a larger one, or one that is no regular file (a FIFO, a folder), is passed over, "
               "left as it is, and told once in a pop-up"},
        {&topics, "Help Topics",
         "log.txt shown after a run - the first " + log
             + ", as a simulation log, in whole lines: the last line of the viewer then says that "
               "the rest of the log is in the file, naming it and its size"},
        {&topics, "Help Topics",
         "a line ends at CR LF, at a bare line feed or at a bare carriage return"},
        {&topics, "Help Topics",
         "The input terminal keeps a queue of bytes for IN instructions from its port; each IN "
         "takes the next byte. It is off at first and answers no IN until it is given a port"},
        {&topics, "Help Topics", "never in a box", true},
        {&topics, "Help Topics", "read at every load", true},
        {&readme, "README",
         "read at a load for the BASIC tracking and the watch list only when the `.bas` and "
         "`.asm` of the same name lie beside the program"},
        {&readme, "README",
         "the Breakpoints Manager, a window the user opens, tells a larger one, or one of more "
         "than "
             + listing_lines + " lines, in a box"},
        {&readme, "README", "and " + source_lines + " lines together, counted as the compiler"},
        {&readme, "README", "a file included by a BASIC source " + source},
        {&readme, "README", "an Intel HEX program " + program},
        {&readme, "README", "a simulation log " + log},
        {&readme, "README", "the listing beside a program " + listing},
        {&readme, "README", "an assembler source " + source + " and " + source_lines + " lines"},
        {&readme, "README",
         "`watch.dat` " + watch
             + " (a larger one, or one that is no regular file, is passed over, left as it is "
               "and told once)"},
        {&readme, "README",
         "`log.txt` shown after a run is shown up to " + log
             + ", in whole lines, and the viewer's last line then says the rest is in the file, "
               "naming it and its size"},
        {&readme, "README", "a line ends at CR LF, a bare LF or a bare CR"},
        {&readme, "README", "read at every load", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + ": " + r.said);
        // Compares "not found" with gone: a present sentence fails a gone row, and a missing
        // sentence fails every other row.
        EXPECT_EQ(r.document->find(r.said) == std::string::npos, r.gone);
    }
}

// README's Undo sentence was older than Help Topics', neither said what Redo does, and
// Help Topics did not say that watch.dat holds the loaded program's variables only, nor
// what adding one does to a watch.dat passed over. Both editors' Edit menus and the
// README now say the same of the marks through drags, Undo and Redo, as the editors do
// (EveryEditor and the marks model check it); ARCHITECTURE.md leads to the marks history.
TEST(HelpManuals, WhatTheManualsSayOfMarksAndOfWatchDatIsWhatTheProgramDoes)
{
    // Failing to open is only an EXPECT, because an ASSERT cannot return from a lambda that yields
    // a string. readAll on an unopened file then gives empty text, and the counts below fail too.
    const auto file = [](const char* name) {
        QFile f(QStringLiteral(CORVANTIS_SOURCE_DIR "/") + QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "no " << name << " in " CORVANTIS_SOURCE_DIR;
        return one_line(f.readAll().toStdString());
    };
    const std::string readme = file("README.md");
    const std::string architecture = file("ARCHITECTURE.md");
    const std::string topics = one_line(shipped_help_text(DocKind::topics));
    // The first letter is left off so that one string serves both the topics text, prefixed "a l",
    // and the README, prefixed "A l".
    const std::string moved =
        "ine moved by a drag, or by a paste over a selection, takes its bookmark and breakpoint "
        "along (of identical lines, each moved line is the one it was), and a line removed, or "
        "joined to the line before, loses them;";
    const std::string in_place =
        "Replace All and Tab or Shift+Tab over selected lines change the lines in place";
    const std::string undo =
        "Undo gives back the marks the command took and leaves those set "
        "or cleared since, and Redo takes them again";
    // The search restarts one past each match, so overlapping occurrences are counted as well.
    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    // Help Topics must hold each sentence exactly twice, once for each editor, while the README
    // below must hold it once.
    for (const std::string& said : {"a l" + moved, in_place, undo})
        EXPECT_EQ(count(topics, said), 2) << "the assembler's and the BASIC editor's: " << said;
    for (const std::string& said : {"A l" + moved, in_place, undo})
        EXPECT_EQ(count(readme, said), 1) << said;
    // The phrase must be gone from the README entirely.
    EXPECT_EQ(count(readme, "whatever command changed it"), 0) << "the older sentence";
    // The watch.dat sentence must appear exactly once in the flattened topics text.
    EXPECT_EQ(count(topics,
                    "Your own variables are kept in watch.dat in the data folder, for the loaded "
                    "program only: a load of another program file deletes them. A variable you "
                    "add while a larger watch.dat is passed over (see Files And Settings) "
                    "replaces that file with one holding the variables added since."),
              1);
    // ARCHITECTURE.md must name the marks history type followed by its header path, the backticks
    // and opening parenthesis included.
    EXPECT_NE(architecture.find("`platform::MarksHistory` (`platform/marks_history.h`"),
              std::string::npos);
}
