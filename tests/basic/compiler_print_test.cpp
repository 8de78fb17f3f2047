/*
 * Compiles BASIC sources that use Print, runs them and compares the text sent to the port with the
 * expected digits, letters and line ends. Most tests go through print_run, which hands the port
 * and a run limit to the shared helper; printed_values packs many assignments and prints into one
 * program and splits the output by a "|" marker. The remaining tests read the generated assembly
 * text, the per-routine usage flags, the error word after a run, or the line and message of a
 * compile error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_run_support.h"

// The Print statement: what a compiled program sends to its port, run on our core.
namespace basic {
namespace {

using testing::assemble_and_run;
using testing::CompileFolder;
using testing::expect_compile_error;
using testing::PrintRun;
using testing::ProgramRun;

// Every Print statement in the sources below names port 1, so this is the port whose output the
// helper collects.
constexpr std::uint8_t print_port = 1;

// Compiles and runs source; what it printed, or a failure naming the message.
PrintRun print_run(CompileFolder& f, const std::string& source)
{
    return testing::print_run(f, source, print_port, 3000000);
}

// One program printing each value of a type after an assignment, each
// followed by "|"; the texts sent, in order.
std::vector<std::string> printed_values(const std::string& type,
                                        const std::vector<std::string>& values)
{
    // Each value gets its own assignment and Print, so a single compile and run covers the whole
    // list.
    std::string source = "Dim v As " + type + "\n";
    for (const std::string& value : values) source += "v = " + value + "\nPrint 1, v, \"|\"\n";
    CompileFolder f;
    const std::string sent = print_run(f, source).sent;
    std::vector<std::string> texts;
    std::size_t start = 0;
    // Splits the text at each bar: "0|-1|" yields "0" and "-1"; anything after the last bar is
    // dropped, and a print that sent nothing yields an empty string.
    for (std::size_t bar = sent.find('|'); bar != std::string::npos; bar = sent.find('|', start)) {
        texts.push_back(sent.substr(start, bar - start));
        start = bar + 1;
    }
    return texts;
}

void expect_prints(const std::string& type,
                   const std::vector<std::pair<std::string, std::string>>& cases)
{
    std::vector<std::string> values;
    for (const auto& c : cases) values.push_back(c.first);
    const std::vector<std::string> texts = printed_values(type, values);
    // The count is asserted before indexing, so a run that printed too few values stops here
    // instead of reading past the end of texts.
    ASSERT_EQ(texts.size(), cases.size()) << type;
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(texts[i], cases[i].second) << type << " " << cases[i].first;
}

// Each type's extreme values are printed, the most negative one included; a Boolean prints as 0 or
// 1.
TEST(PrintStatement, EveryTypePrintsItsDigitsMostNegativeIncluded)
{
    expect_prints("Integer", {{"0", "0"},
                              {"-1", "-1"},
                              {"305", "305"},
                              {"10000", "10000"},
                              {"32767", "32767"},
                              {"-32767", "-32767"},
                              {"-32768", "-32768"}});
    expect_prints("Short", {{"0", "0"},
                            {"5", "5"},
                            {"-5", "-5"},
                            {"100", "100"},
                            {"105", "105"},
                            {"127", "127"},
                            {"-128", "-128"}});
    expect_prints("Long", {{"0", "0"},
                           {"-1", "-1"},
                           {"1000000", "1000000"},
                           {"2147483647", "2147483647"},
                           {"-2147483648", "-2147483648"}});
    expect_prints("Boolean", {{"False", "0"}, {"True", "1"}});
}

// The expected texts fill seven significant digits and cut off the rest instead of rounding
// (3.1415927 prints 3.141592). Values that do not fit print as "E": 0.00000095 is below the
// smallest shown digit, and 8388608.0 and larger are beyond the limit, while 8388607.0 still
// prints.
TEST(PrintStatement, SinglesPrintSevenDigitsOrE)
{
    expect_prints("Single",
                  {{"1.0", "1.000000"},      {"-1.0", "-1.000000"},     {"0.5", "0.500000"},
                   {"0.05", "0.050000"},     {"3.1415927", "3.141592"}, {"123.456", "123.4560"},
                   {"100.0", "100.0000"},    {"65536.0", "65536.00"},   {"123456.7", "123456.7"},
                   {"1000000.5", "1000000"}, {"1234567.0", "1234567"},  {"8388607.0", "8388607"},
                   {"9.99999", "9.999990"},  {"0.000123", "0.000123"},  {"0.000001", "0.000001"},
                   {"0.00000095", "E"},      {"8388608.0", "E"},        {"10000000.0", "E"},
                   {"-3.75", "-3.750000"},   {"0.0", "0.000000"}});
}

// Bit 7 decides what a Boolean prints; the two values a program cannot
// assign are poked into the variable.
TEST(PrintStatement, BooleanPrintsByBitSeven)
{
    CompileFolder f;
    // 128 has bit 7 set and prints 1; 127 has it clear and prints 0. Together they give "10".
    const PrintRun p = print_run(f,
                                 "Dim b As Boolean\nPoke VarAddr(b), 128\nPrint 1, b\n"
                                 "Poke VarAddr(b), 127\nPrint 1, b\n");
    EXPECT_EQ(p.sent, "10");
}

TEST(PrintStatement, LiteralsAndValuesFollowEachOtherWithNothingBetween)
{
    CompileFolder f;
    // Items print back to back: "Hi", 12, -3, the empty string, "Hey" and CrLf give
    // "Hi12-3Hey\r\n". Then (12*2)+(-3*1) prints 21, followed by the quote character.
    const PrintRun p = print_run(f, R"(Const Greeting = "Hey"
Dim a As Integer
Dim b As Short
a = 12
b = -3
Print 1, "Hi", a, b, "", Greeting, CrLf
Print 1, (a * 2) + (b * 1), Qt
Dim shorts(3) As Short
Dim ints(3) As Integer
Dim k As Short
k = 2
shorts(k) = -7
ints(k) = 300
Print 1, shorts(k), ints(k)
)");
    // Elements chosen by a variable load through HL: the port in C survives.
    EXPECT_EQ(p.sent, "Hi12-3Hey\r\n21\"-7300");
}

TEST(PrintStatement, WorkedExampleEmitsTheGivenLinesAndFlags)
{
    CompileFolder f;
    f.compile("Dim x As Integer\nPrint 1, \"Hi\", x\nPrint 255, CrLf\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    const std::string text = f.asm_text();
    // The two letters of "Hi" are each sent with one OUT to port 01H. Then the port number goes
    // into BC, x's word is loaded from IX-02H/IX-01H into HL, and P001 is called.
    EXPECT_NE(text.find("\tLD A,48H\r\n\tOUT (01H),A\r\n\tLD A,69H\r\n\tOUT (01H),A\r\n"
                        "\tLD BC,0001H\r\n\tLD L,(IX-02H)\r\n\tLD H,(IX-01H)\r\n\tCALL P001\r\n"),
              std::string::npos)
        << text;
    // Port 255 shows as 0FFH, and CrLf becomes two separate OUTs.
    EXPECT_NE(text.find("\tLD A,0DH\r\n\tOUT (0FFH),A\r\n\tLD A,0AH\r\n\tOUT (0FFH),A\r\n"),
              std::string::npos);
    const auto& used = f.state.comp_routine_used;
    // Only flags 2 and 22 may be set, the same pair the Integer case below expects. Flag 0 is
    // never checked.
    for (int flag = 1; flag < routine_flag_count; ++flag)
        EXPECT_EQ(used[static_cast<std::size_t>(flag)], flag == 2 || flag == 22) << flag;
}

TEST(PrintStatement, EachTypeSetsItsRoutineAndTheRoutinesItCalls)
{
    struct Case {
        const char* type;
        std::vector<int> flags;
    };
    // Flags are gathered in increasing order, so each list must be written in ascending order.
    // Integer's pair matches the worked example above.
    const Case cases[] = {{"Boolean", {23}},
                          {"Short", {16, 24}},
                          {"Integer", {2, 22}},
                          {"Long", {7, 25}},
                          {"Single", {7, 10, 11, 18, 19, 26}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CompileFolder f;
        f.compile(std::string("Dim v As ") + c.type + "\nPrint 7, v\n");
        ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
        std::vector<int> set;
        for (int flag = 1; flag < routine_flag_count; ++flag)
            if (f.state.comp_routine_used[static_cast<std::size_t>(flag)]) set.push_back(flag);
        EXPECT_EQ(set, c.flags);
    }
}

// With the default memory map the port cell of the Long and Single prints is
// the high byte of the error word at 0FF00H: after a print the word must still
// read 0 without an error and the library's own code after one.
TEST(PrintStatement, ErrorWordShowsOnlyRealErrorsAfterPrinting)
{
    struct Case {
        const char* source;
        std::uint16_t word;
    };
    // The first two cases print normally and must leave the word at 0. The third divides by z,
    // which is never assigned, and the word must still read 1 after printing both a Long and a
    // Single.
    const Case cases[] = {
        {"Dim l As Long\nl = 5\nPrint 9, l\n", 0},
        {"Dim s As Single\ns = 2.5\nPrint 9, s\n", 0},
        {"Dim s As Single\nDim z As Single\ns = 5.0\ns = s / z\nDim l As Long\nPrint 9, l, s\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CompileFolder f;
        f.compile(c.source);
        ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
        const ProgramRun r = assemble_and_run(f, {}, 1000000);
        ASSERT_TRUE(r.halted);
        EXPECT_EQ(testing::error_word(r), c.word);
    }
}

TEST(PrintStatement, BadPortsAndItemsStopWithTheirLine)
{
    struct Case {
        const char* source;
        long line;
        std::string message;
    };
    // The port must be a constant from 0 to 255. A variable port, a bare numeric item and an
    // undeclared name are each refused on the line where they appear.
    const Case cases[] = {
        {"Dim x As Integer\nPrint 256, x\n", 2, "Incorrect port number."},
        {"Dim x As Integer\nPrint -1, x\n", 2, "Incorrect port number."},
        {"Dim x As Integer\nDim p As Integer\nPrint p, x\n", 3,
         "Argument 'p' is not a valid Integer type constant."},
        {"Dim x As Integer\nPrint 1, 5\n", 2, "Incorrect argument: '5'."},
        {"Dim x As Integer\nPrint 1, x, y + 1\n", 2,
         "Argument 'y' is not a valid Short type constant."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        expect_compile_error(c.source, c.line, c.message);
    }
}

}   // namespace
}   // namespace basic
