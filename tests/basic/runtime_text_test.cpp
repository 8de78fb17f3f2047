/*
 * Checks the assembly text of the runtime library routines, which basic::runtime_routine hands out
 * one flag at a time and runtime_library_text joins for a set of flags. The expected table holds
 * one row per flag and drives most tests: titles, entry labels, line counts, label order and
 * needed flags, then the spelling rules of every instruction. Lookups by flag and by entry label
 * are tested on their own. The joined text is compared with a fixture listing, and all routines
 * are assembled together through RuntimeDriver.
 */
#include "runtime_driver_test.h"

#include "basic/runtime_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Splits on any whitespace, so an empty or blank string gives an empty vector; this is how the
// default empty needs means no flags.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One row per routine flag; entries, labels and needs are whitespace-separated lists read with
// words, and lines counts every RuntimeLine, including a label standing alone.
struct Expected {
    int flag;
    const char* comment;
    const char* entries;
    std::size_t lines;
    const char* labels;       // in order of appearance
    const char* needs = "";   // flags of the routines it calls
};

// The division and the comparison each carry a few more lines than their first
// form: the exponent difference -128 and the tiny or sign-only differences are
// decided by lines of their own.
const Expected expected[] = {
    {1, "; Integer Multiplication Routine", "M001", 27, "M001 M003 M002 M004"},
    {2, "; Integer Division Routine", "D001", 62, "D001 D002 D003 D005 D004 D009 D006 D007 D008"},
    {3, "; Integer Comparison Routine", "C001", 9, "C001 C002"},
    {4, "; Long Addition Routine", "A101", 27, "A101"},
    {5, "; Long Subtraction Routine", "S101", 34, "S101 S102"},
    {6, "; Long Multiplication Routine", "M101", 49, "M101 M102 M104 M103"},
    {7, "; Long Division Routine", "D101 D102", 113, "D104 D102 D101 D103 D106 D105 D108 D107"},
    {8, "; Long Comparison Routine", "C101 C102", 51, "C101 C105 C103 C102 C104"},
    {9, "; Single Precision Addition Routine", "A201", 166,
     "A201 A202 A205 A204 A210 A206 A209 A208 A207 A203 A213 A211 A212 A214"},
    {10, "; Single Precision Subtraction Routine", "S201", 169,
     "S201 S202 S205 S204 S210 S206 S209 S208 S207 S203 S213 S211 S212 S214"},
    {11, "; Single Precision Multiplication Routine", "M201", 159,
     "M201 M202 M203 M206 M205 M208 M207 M209 M204 M212 M210 M211 M213"},
    {12, "; Single Precision Division Routine", "D201", 151,
     "D201 D203 D202 D204 D205 D207 D211 D208 D209 D210 D206 D214 D212 D213 D215"},
    {13, "; Single Precision Comparison Routine", "C201 C202", 206,
     "C202 C203 C206 C205 C211 C207 C210 C209 C208 C201 C212 C213 C204 C216 C214 C215 C217"},
    // One line less than its first form: at Exp's limit itself the value counts as
    // beyond it, so the jump that computed it there is gone.
    {14, "; Single Precision Mathematical Functions", "F001 F002 F003 F004 F005 F006 F007", 1439,
     "F064 F071 F054 F072 F008 F009 F018 F012 F011 F017 F013 F016 F015 F014 F078 F070 F065 "
     "F019 F020 F053 F021 F022 F024 F023 F026 F025 F027 F050 F029 F028 F030 F031 F032 F036 "
     "F033 F034 F035 F051 F040 F037 F041 F039 F038 F086 F043 F044 F052 F045 F010 F048 F046 "
     "F047 F049 F063 F095 F055 F056 F087 F077 F001 F057 F062 F059 F061 F060 F058 F042 F003 "
     "F066 F073 F074 F075 F076 F068 F069 F079 F067 F005 F080 F081 F083 F084 F082 F088 F085 "
     "F006 F089 F091 F092 F090 F094 F096 F097 F093 F007 F098 F099 F100 F002 F004 F101 F103 "
     "F102"},
    {15, "; Short Multiplication Routine", "M01", 13, "M01 M03 M02"},
    {16, "; Short Division Routine", "D01", 50, "D01 D02 D03 D05 D04 D08 D06 D07"},
    {17, "; Short Comparison Routine", "C01", 10, "C01 C02"},
    {18, "; Single To Long Conversion Routine", "X001", 49, "X001 X005 X002 X006 X004 X003 X007"},
    {19, "; Long To Single Conversion Routine", "X101", 69,
     "X101 X102 X104 X107 X105 X106 X108 X103"},
    {20, "; Integer To Single Conversion Routine", "X201", 56,
     "X201 X202 X203 X206 X204 X205 X207"},
    {21, "; Short To Single Conversion Routine", "X301", 62,
     "X301 X302 X303 X304 X307 X305 X306 X308"},
    // The Integer, Short and Long prints reach their digits through the unsigned
    // division steps (the Long one through P306), so the most negative values print;
    // the Single print's seven-digit exit has P410.
    {22, "; Integer Print Routine", "P001", 35, "P001 P002 P003 P004 P005", "2"},
    {23, "; Boolean Print Routine", "P101", 9, "P101 P102 P103"},
    {24, "; Short Print Routine", "P201", 29, "P201 P202 P203 P204 P205", "16"},
    {25, "; Long Print Routine", "P301", 106, "P301 P302 P303 P304 P305 P306", "7"},
    {26, "; Single Print Routine", "P401", 170, "P401 P402 P403 P404 P410 P405 P406 P407 P408 P409",
     "7 10 11 18 19"},
};

// Reads each word of a needs list with std::stoi, so "7 10 11 18 19" becomes {7, 10, 11, 18, 19}
// and "" gives an empty vector; a word that is not a number throws std::invalid_argument.
std::vector<int> flags_of(const char* text)
{
    std::vector<int> out;
    for (const std::string& w : words(text)) out.push_back(std::stoi(w));
    return out;
}

// Labels are collected in line order with unlabelled lines skipped, so the labels string must
// follow the text and not numeric order, as in "M001 M003 M002 M004".
TEST(RuntimeText, EachRoutineHasItsTitleEntriesLineCountAndLabelOrder)
{
    for (const Expected& x : expected) {
        SCOPED_TRACE(x.comment);
        const basic::RuntimeRoutine* r = basic::runtime_routine(x.flag);
        // The fields of r are read just below, so a missing routine stops the test here rather
        // than dereferencing null.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->flag, x.flag);
        EXPECT_EQ(r->comment, x.comment);
        // Compared as vectors, so entry order counts: flag 7 must list D101 before D102.
        EXPECT_EQ(r->entries, words(x.entries));
        EXPECT_EQ(r->lines.size(), x.lines);
        std::vector<std::string> labels;
        for (const basic::RuntimeLine& line : r->lines) {
            if (!line.label.empty()) labels.push_back(line.label);
        }
        EXPECT_EQ(labels, words(x.labels));
        EXPECT_EQ(r->needs, flags_of(x.needs));
    }
}

TEST(RuntimeText, FlagsWithoutARoutineOfThisLibraryGiveNothing)
{
    // The table covers flags 1 to 26; 0, 27 and -1 lie outside it, and both lookups must come back
    // empty.
    for (int flag : {0, 27, -1}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(basic::runtime_routine(flag), nullptr);
        EXPECT_TRUE(basic::runtime_routine_text(flag).empty());
    }
}

TEST(RuntimeText, LookupByEntryLabelFindsTheRoutine)
{
    // Every entry of a routine with more than one entry finds the same routine: D101 and D102 both
    // give 7, and C201 and C202 both give 13.
    const std::pair<const char*, int> cases[] = {{"M001", 1},  {"D102", 7},  {"D101", 7},
                                                 {"C201", 13}, {"C202", 13}, {"M01", 15},
                                                 {"X301", 21}, {"P401", 26}, {"F003", 14}};
    for (const auto& [label, flag] : cases) {
        SCOPED_TRACE(label);
        const basic::RuntimeRoutine* r = basic::runtime_routine_for_label(label);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->flag, flag);
    }
    // Internal labels are not entries.
    EXPECT_EQ(basic::runtime_routine_for_label("M002"), nullptr);
    EXPECT_EQ(basic::runtime_routine_for_label("D104"), nullptr);
    EXPECT_EQ(basic::runtime_routine_for_label("P003"), nullptr);
}

// A first pass checks each label's form and that it appears once in its routine (own) and once
// across all routines (defined_in, which keeps the first flag that defined it). A second pass
// checks each instruction.
TEST(RuntimeText, InstructionsFollowTheTextRules)
{
    // Upper case, no blank after a comma, hexadecimal numbers with H and a leading 0
    // before a letter, two or four digits.
    const std::regex number(R"((^|[ ,(])([0-9][0-9A-F]*H)($|[,)]))");
    // Accepts two or four hex digits, with one extra leading 0 when the first digit is a letter:
    // 80H, 0FFH, 4C4DH and 0FF00H pass, while 123H and FFH fail.
    const std::regex good_number(
        R"(([0-9][0-9A-F]H|0[A-F][0-9A-F]H|[0-9][0-9A-F]{3}H|0[A-F][0-9A-F]{3}H))");
    // A routine letter and then two digits for the short routines (M01) or three for the others
    // (M001).
    const std::regex label(R"([ACDFMPSX][0-9]{2,3})");
    // Filled row by row in table order, so a needed routine's labels are only known once its row
    // has been processed; every needs list names flags of earlier rows.
    std::map<std::string, int> defined_in;
    for (const Expected& x : expected) {
        const basic::RuntimeRoutine* r = basic::runtime_routine(x.flag);
        ASSERT_NE(r, nullptr);
        std::set<std::string> own;
        for (const basic::RuntimeLine& line : r->lines) {
            if (line.label.empty()) continue;
            EXPECT_TRUE(std::regex_match(line.label, label)) << line.label;
            EXPECT_TRUE(own.insert(line.label).second) << "twice: " << line.label;
            // On a clash, defined_in[line.label] already holds the flag that defined the label
            // first, so the message names that routine.
            EXPECT_TRUE(defined_in.emplace(line.label, x.flag).second)
                << line.label << " also in routine " << defined_in[line.label];
        }
        for (const basic::RuntimeLine& line : r->lines) {
            const std::string& ins = line.instruction;
            SCOPED_TRACE(ins);
            // A label-only line has an empty instruction and must still carry a label.
            if (ins.empty()) {   // a label alone on its line
                EXPECT_FALSE(line.label.empty());
                continue;
            }
            EXPECT_EQ(ins.find(", "), std::string::npos);
            for (char ch : ins) EXPECT_FALSE(ch >= 'a' && ch <= 'z');
            for (std::sregex_iterator it(ins.begin(), ins.end(), number), end; it != end; ++it)
                EXPECT_TRUE(std::regex_match((*it)[2].str(), good_number)) << (*it)[2];
            // Jumps and calls name labels of the same routine,
            const std::vector<std::string> w = words(ins);
            const std::string& op = w[0];
            // Only these four opcodes take a label operand; the other operands are not checked
            // against labels.
            if (op == "JR" || op == "JP" || op == "CALL" || op == "DJNZ") {
                const std::string& arg = w[1];
                // A conditional form has its condition before the comma: "JP P,C002" gives C002,
                // while "CALL F009" has no comma and gives F009.
                const std::string target =
                    arg.substr(arg.find(',') == std::string::npos ? 0 : arg.find(',') + 1);
                // or of a routine it needs, whose flag the compiler sets with its own.
                const std::vector<int> needs = flags_of(x.needs);
                // The count comes first so that defined_in[target] is only read for a known label
                // and never inserts an empty entry.
                const bool needed =
                    defined_in.count(target)
                    && std::find(needs.begin(), needs.end(), defined_in[target]) != needs.end();
                // JP (HL) jumps through a register and names no label.
                if (target != "(HL)") {
                    EXPECT_TRUE(own.count(target) || needed) << "target " << target;
                }
            }
        }
    }
}

TEST(RuntimeText, OutputLinesAreTheTitleThenTabbedInstructions)
{
    // Flag 3 has 9 lines, matching its row; the title comes first, a labelled line is written as
    // label, colon, tab and instruction, and any other line as a tab and the instruction.
    const std::vector<std::string> text = basic::runtime_routine_text(3);
    const std::vector<std::string> want = {"; Integer Comparison Routine",
                                           "C001:\tLD A,H",
                                           "\tXOR D",
                                           "\tJP P,C002",
                                           "\tXOR H",
                                           "\tAND 80H",
                                           "\tCP 7FH",
                                           "\tRET",
                                           "C002:\tSBC HL,DE",
                                           "\tRET"};
    EXPECT_EQ(text, want);
}

TEST(RuntimeText, TheLibraryTextHasTheFlaggedRoutinesOnceInFlagOrder)
{
    // Indexed by flag, so 27 entries cover flags 0 to 26; the flags are set out of order, yet the
    // titles must come out in ascending flag order.
    std::vector<bool> used(27, false);
    used[25] = used[13] = used[7] = used[1] = used[14] = true;
    std::vector<std::string> titles;
    std::size_t count = 0;
    for (const std::string& line : basic::runtime_library_text(used)) {
        ++count;
        // Only the title lines start with "; ", because instruction lines start with a tab or a
        // label.
        if (line.rfind("; ", 0) == 0) titles.push_back(line);
    }
    const std::vector<std::string> want = {
        "; Integer Multiplication Routine", "; Long Division Routine",
        "; Single Precision Comparison Routine", "; Single Precision Mathematical Functions",
        "; Long Print Routine"};
    EXPECT_EQ(titles, want);
    // Five title lines plus the line counts of flags 1, 7, 13, 14 and 25 from the table.
    EXPECT_EQ(count, 5 + 27u + 113u + 206u + 1439u + 106u);
    EXPECT_TRUE(basic::runtime_library_text({}).empty());
}

// The texts are fixed: every routine of the library, line for line, as the reviewed
// listing in the fixture holds it.
TEST(RuntimeText, TheWholeLibraryIsTheReviewedListing)
{
    // The fixture directory comes from the CORVANTIS_FIXTURES macro.
    std::ifstream in(std::string(CORVANTIS_FIXTURES) + "/runtime/library.asm");
    ASSERT_TRUE(in);
    std::vector<std::string> want;
    for (std::string line; std::getline(in, line);) want.push_back(line);
    // Indices 0 to runtime_flag_count are all set, which selects every routine.
    const std::vector<std::string> got =
        basic::runtime_library_text(std::vector<bool>(basic::runtime_flag_count + 1, true));
    // Comparing only up to the shorter length reports the first differing line with its one-based
    // number; the size check below then catches lines missing or added at the end.
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}

TEST(RuntimeText, AllRoutinesAssembleTogether)
{
    std::vector<int> flags;
    for (const Expected& x : expected) flags.push_back(x.flag);
    runtime_test::RuntimeDriver driver(flags);
    // On failure the assembler's error list is printed, showing which routine's text did not
    // assemble.
    EXPECT_TRUE(driver.assembled()) << assembler::assembler_error_list(driver.assembly());
    for (const Expected& x : expected) {
        // Every entry label must resolve to an address of at least 100H.
        for (const std::string& entry : words(x.entries))
            EXPECT_GE(driver.address_of(entry), 0x100) << entry;
    }
}

}   // namespace
