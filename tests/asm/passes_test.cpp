#include "asm_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using asm_test::assemble;
using asm_test::error_of;

namespace {

// Gives the bytes of a 1-based source line as hex pairs separated by spaces, such as "C3 00 00",
// and an empty string for a line without bytes.
std::string opcodes_of(const assembler::Assembly& a, int line)
{
    return assembler::opcode_text(a, line);
}

// Looks the name up by linear search. A name that is not in the table gives -1.
std::int32_t symbol(const assembler::Assembly& a, const std::string& name)
{
    for (const assembler::Symbol& s : a.symbols)
        if (s.name == name) return s.value;
    return -1;
}

// Spliced into several expected messages, for example 'FOO ' + num for the source line FOO 5.
const std::string num = "\xB1<num>";

// One source, the line looked at, its bytes and its message.
struct LineCase {
    const char* what;
    std::vector<std::string> source;
    // 1-based number of the line whose bytes and message are compared.
    int line;
    // Expected bytes as opcodes_of renders them; empty when the line must produce none.
    std::string bytes;
    // Expected message of that line, as error_of gives it; empty when the line must have no error.
    std::string error;
    // Passed to assemble as the unofficial switch. With false, unofficial instructions such as SLL
    // B give "Unofficial instruction." instead of bytes.
    bool unofficial = true;
};

void check(const LineCase& k)
{
    // Labels every failure inside this call with the case's description.
    SCOPED_TRACE(k.what);
    const assembler::Assembly a = assemble(k.source, k.unofficial);
    EXPECT_EQ(opcodes_of(a, k.line), k.bytes);
    EXPECT_EQ(error_of(a, k.line), k.error);
}

TEST(Passes, LabelFieldRules)
{
    const LineCase cases[] = {
        {"mnemonic in column 1 is a label", {"NOP", "NOP"}, 2, "", "Duplicate label."},
        {"labels compare in upper case", {"Loop:", "LOOP"}, 2, "", "Duplicate label."},
        {"label use ignores case", {"LOOP:", "\tJP loop"}, 2, "C3 00 00", ""},
        {"colon inside the label", {"LOOP:NOP", "\tJP LOOP:NOP"}, 2, "C3 00 00", ""},
        {"indented EQU keeps its label", {"\tX EQU 5", "\tLD A,X"}, 2, "3E 05", ""},
        {"indented EQU without label", {"\tEQU 5"}, 1, "", "Unrecognized instruction. '5'"},
        {"dotted EQU without label", {"\t.EQU 5"}, 1, "", "Label missing. ''"},
        {"underscore starts a label", {"_A: LD A,1"}, 1, "3E 01", ""},
        {"digit in column 1 is no label", {"5"}, 1, "", "Unrecognized instruction. '5'"},
        {"tabs separate fields", {"L1\tLD\tA,\t5\t;x"}, 1, "3E 05", ""},
        {"semicolon in quotes", {"\tLD A,';' ; load"}, 1, "3E 3B", ""},
        {"AF' opens no string", {"\tEX AF,AF' ; swap"}, 1, "08", ""},
    };
    for (const LineCase& k : cases) check(k);
}

TEST(Passes, LabelValuesAndForwardReferences)
{
    // Worked addresses: ORG sets 100h; LD A,X takes 100h-101h; EQU takes no bytes; the second LD
    // A,X takes 102h-103h; so LATER is 104h and X = 104h+1-100h = 5. NOP ends at 105h, which is
    // HERE. JR START+100h at 105h jumps to 100h, and 100h-(105h+2) = -7, encoded as F9.
    const assembler::Assembly a =
        assemble({"START ORG 100h", "\tLD A,X", "X EQU LATER+1-100h", "\tLD A,X", "LATER NOP",
                  "HERE EQU $", "\tJR START+100h"});
    // A label on an ORG line takes the counter from before the ORG, here 0.
    EXPECT_EQ(symbol(a, "START"), 0);   // the address before the ORG
    EXPECT_EQ(symbol(a, "LATER"), 0x104);
    EXPECT_EQ(symbol(a, "X"), 5);
    EXPECT_EQ(symbol(a, "HERE"), 0x105);   // $ of the EQU line
    // The first use of X comes before its EQU line and is refused. The second use, after the EQU,
    // assembles to 3E 05, so this is the only error.
    EXPECT_EQ(error_of(a, 2), "Invalid argument of the instruction. 'X'");
    EXPECT_EQ(opcodes_of(a, 4), "3E 05");
    EXPECT_EQ(opcodes_of(a, 7), "18 F9");
    EXPECT_EQ(a.error_count, 1);
}

// Many labels, some the line count does not foresee (an underscore start),
// and predefined ones: every name is found and none twice.
TEST(Passes, SymbolTableGrowsAndKeepsNamesUnique)
{
    // Labels _L0 to _L299 each sit on a one-byte NOP at addresses 0 to 299. The jumps that follow
    // go to every seventh label, written in lower case.
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) lines.push_back("_L" + std::to_string(i) + ": NOP");
    for (int i = 0; i < 300; i += 7) lines.push_back("\tJP _l" + std::to_string(i));
    lines.push_back("_L5 NOP");
    lines.push_back("\tLD A,PRE");
    lines.push_back("PRE NOP");
    assembler::AssembleOptions opt;
    opt.predefined_labels = {{"PRE", 0x42}};
    const assembler::Assembly a = assembler::assemble_text(asm_test::source(lines), opt);
    EXPECT_EQ(opcodes_of(a, 301), "C3 00 00");
    EXPECT_EQ(opcodes_of(a, 302), "C3 07 00");
    // n is 346: 300 labels, 43 jumps (0, 7, ..., 294) and the last three lines. So n-2 redefines
    // _L5 and n redefines the predefined PRE.
    const int n = static_cast<int>(lines.size());
    EXPECT_EQ(error_of(a, n - 2), "Duplicate label.");
    EXPECT_EQ(opcodes_of(a, n - 1), "3E 42");
    EXPECT_EQ(error_of(a, n), "Duplicate label.");
    EXPECT_EQ(a.error_count, 2);
    EXPECT_EQ(a.symbols.front().name, "PRE");
    EXPECT_EQ(a.symbols.front().line, 0);
}

TEST(Passes, DirectivesAndTheirErrors)
{
    // ORG, DS and EQU need values that are already known, so a forward label is refused in ORG. DS
    // may not carry the counter past FFFFh: FFF0h+10h = 10000h. DB accepts values from -128 to 255
    // and DW from -32768 to 65535. Negative values are stored in two's complement: -128 becomes 80
    // and -1 becomes FF FF. Quoted text gives one byte per character, and a comma inside quotes
    // does not split the items.
    const LineCase cases[] = {
        {"ORG forward reference",
         {"\tORG LATER", "LATER NOP"},
         1,
         "",
         "Invalid argument of the ORG directive. 'LATER' (0-FFFFh value expected)"},
        {"ORG past FFFFh",
         {"\t.ORG 10000h"},
         1,
         "",
         "Invalid argument of the ORG directive. '10000h' (0-FFFFh value expected)"},
        {"DS past FFFFh",
         {"\tORG 0FFF0h", "\tDEFS 10h"},
         2,
         "",
         "Invalid argument of the DS directive. '10h' (0-FFFFh value expected)"},
        {"DS negative",
         {"\tDS -1"},
         1,
         "",
         "Invalid argument of the DS directive. '-1' (0-FFFFh value expected)"},
        {"DS moves the counter", {"\tDS 3", "\tJP $"}, 2, "C3 03 00", ""},
        {"END does not end", {"\tEND", "\tNOP"}, 2, "00", ""},
        {"END with operand", {"\tEND START"}, 1, "", "Unrecognized instruction. 'END " + num + "'"},
        {"DS with two operands",
         {"\tDS 10,0"},
         1,
         "",
         "Unrecognized instruction. 'DS " + num + "," + num + "'"},
        {"EQU undefined",
         {"X EQU NOWHERE"},
         1,
         "",
         "Invalid argument of the EQU directive. 'NOWHERE'"},
        {"string split into items", {"\tDB 'HI',0", "\tJP $"}, 1, "48 49 00", ""},
        {"counter after the string", {"\tDB 'HI',0", "\tJP $"}, 2, "C3 03 00", ""},
        {"one quoted character", {"\t.DB 'A'"}, 1, "41", ""},
        {"quoted comma", {"\tDEFB ',',1"}, 1, "2C 01", ""},
        {"double-quoted string", {"\tDB \"a,b\""}, 1, "61 2C 62", ""},
        {"DB range",
         {"\tDB 1,256"},
         1,
         "",
         "Invalid argument of the DB directive. '256' (-80-FFh (-128-255) value expected)"},
        {"DB -129",
         {"\tDB -129"},
         1,
         "",
         "Invalid argument of the DB directive. '-129' (-80-FFh (-128-255) value expected)"},
        {"DB -128", {"\tDB -128"}, 1, "80", ""},
        {"DB trailing comma",
         {"\tDB 1,"},
         1,
         "",
         "Invalid argument of the DB directive. '' (-80-FFh (-128-255) value expected)"},
        {"apostrophe in a string",
         {"\tDB \"It's\""},
         1,
         "",
         "Invalid argument of the DB directive. '''','s'' (-80-FFh (-128-255) value expected)"},
        {"DW little endian", {"\tDEFW 1234h,-1"}, 1, "34 12 FF FF", ""},
        {"DW range",
         {"\t.DW 65536"},
         1,
         "",
         "Invalid argument of the DW directive. '65536' (-8000-FFFFh (-32768-65535) value "
         "expected)"},
    };
    for (const LineCase& k : cases) check(k);
}

TEST(Passes, InstructionChecksAndPatterns)
{
    const std::string bad = "Invalid argument of the instruction. '";
    // Operand ranges checked here: an 8-bit immediate accepts -128..255, an IX or IY displacement
    // -128..127, a 16-bit word -32768..65535, and an address 0..FFFFh. RST accepts only 0, 8h,
    // ..., 38h. IM accepts 0 to 2, and a bit number 0 to 7, and both may be given as expressions.
    // The unofficial cases with the default true assemble, and the same lines with false are
    // refused.
    const LineCase cases[] = {
        {"lower case indexed", {"\tld a,(ix-1)"}, 1, "DD 7E FF", ""},
        {"indexed store of -1", {"\tLD (IX+5),-1"}, 1, "DD 36 05 FF", ""},
        {"displacement 128",
         {"\tLD (IX+128),0"},
         1,
         "",
         bad + "80h (128)' (-80-7Fh (-128-127) value expected)"},
        {"(IX) without offset", {"\tLD A,(IX)"}, 1, "", "Unrecognized instruction. 'LD A,(IX)'"},
        {"JP (IX)", {"\tJP (IX)"}, 1, "DD E9", ""},
        {"byte 255", {"\tLD A,255"}, 1, "3E FF", ""},
        {"byte -128", {"\tLD A,-128"}, 1, "3E 80", ""},
        {"byte 256",
         {"\tLD A,256"},
         1,
         "",
         bad + "100h (256)' (-80-FFh (-128-255) value expected)"},
        {"byte -129",
         {"\tLD A,-129"},
         1,
         "",
         bad + "-81h (-129)' (-80-FFh (-128-255) value expected)"},
        {"word -1", {"\tLD HL,-1"}, 1, "21 FF FF", ""},
        {"word -32769",
         {"\tLD BC,-32769"},
         1,
         "",
         bad + "-8001h (-32769)' (-8000-FFFFh (-32768-65535) value expected)"},
        {"address -1",
         {"\tLD HL,(-1)"},
         1,
         "",
         bad + "-1h (-1)' (0-FFFFh (0-65535) value expected)"},
        {"address 10000h",
         {"\tJP 10000h"},
         1,
         "",
         bad + "10000h (65536)' (0-FFFFh (0-65535) value expected)"},
        {"RST 38h", {"\tRST 38h"}, 1, "FF", ""},
        {"RST 0", {"\tRST 0"}, 1, "C7", ""},
        {"RST 7",
         {"\tRST 7"},
         1,
         "",
         bad + "7h (7)' (00h, 08h, 10h, 18h, 20h, 28h, 30h or 38h value expected)"},
        {"RST -8",
         {"\tRST -8"},
         1,
         "",
         bad + "-8h (-8)' (00h, 08h, 10h, 18h, 20h, 28h, 30h or 38h value expected)"},
        {"IM 2", {"\tIM 2"}, 1, "ED 5E", ""},
        {"IM 3", {"\tIM 3"}, 1, "", "Unrecognized instruction. 'IM 3'"},
        {"bit number expression", {"\tSET 1+2,B"}, 1, "CB D8", ""},
        {"mode expression", {"\tIM 1+1"}, 1, "ED 5E", ""},
        {"BIT 8", {"\tBIT 8,A"}, 1, "", "Unrecognized instruction. 'BIT 8,A'"},
        {"BIT -1", {"\tBIT -1,A"}, 1, "", "Unrecognized instruction. 'BIT -1,A'"},
        {"forward bit number",
         {"\tBIT N,A", "N EQU 1"},
         1,
         "",
         "Unrecognized instruction. 'BIT 1000000000,A'"},
        {"EX AF,AF'", {"\tEX AF,AF'"}, 1, "08", ""},
        {"EX AF,AF", {"\tEX AF,AF"}, 1, "", "Unrecognized instruction. 'EX AF,AF'"},
        {"EX HL,DE", {"\tEX HL,DE"}, 1, "", "Unrecognized instruction. 'EX HL,DE'"},
        {"SUB A,B", {"\tSUB A,B"}, 1, "", "Unrecognized instruction. 'SUB A,B'"},
        {"IN F,(C)", {"\tIN F,(C)"}, 1, "", "Unrecognized instruction. 'IN " + num + ",(C)'"},
        {"SLL off", {"\tSLL B"}, 1, "", "Unofficial instruction. 'SLL B'", false},
        {"SLL on", {"\tSLL B"}, 1, "CB 30", ""},
        {"SET with register", {"\tSET 7,(IY-1),A"}, 1, "FD CB FF FF", ""},
        {"OUT (C),0 off", {"\tOUT (C),0"}, 1, "", "Unofficial instruction. 'OUT (C),0'", false},
        {"OUT (C),0 on", {"\tOUT (C),0"}, 1, "ED 71", ""},
        {"OUT (C),00", {"\tOUT (C),00"}, 1, "", "Unrecognized instruction. 'OUT (C),00'"},
        {"index half", {"\tLD IXH,5"}, 1, "DD 26 05", ""},
        {"H with index half", {"\tLD H,IXh"}, 1, "", "Unrecognized instruction. 'LD H,IXh'"},
        {"halves of IX and IY", {"\tLD IXh,IYl"}, 1, "", "Unrecognized instruction. 'LD IXh,IYl'"},
        {"BIT with register",
         {"\tBIT 3,(IX+1),B"},
         1,
         "",
         "Unrecognized instruction. 'BIT 3,(IX" + num + "),B'"},
        {"label starting with IX",
         {"\tLD A,IXTAB"},
         1,
         "",
         "Unrecognized instruction. 'LD A,IX" + num + "'"},
        {"unknown mnemonic", {"\tFOO 5"}, 1, "", "Unrecognized instruction. 'FOO " + num + "'"},
        {"division by zero", {"\tLD A,1/0"}, 1, "", bad + "1/0'"},
        {"first undefined named", {"\tLD (IX+U1),U2"}, 1, "", bad + "+U1'"},
    };
    for (const LineCase& k : cases) check(k);
}

TEST(Passes, RelativeJumpDistances)
{
    const std::string bad = "Invalid argument of the instruction. '";
    // The accepted range, -126..129, is the target minus the address of the JR itself. The stored
    // byte is that distance minus 2. Examples: 1081h-1000h = 129 gives 7F; 0F82h-1000h = -126
    // gives -128, that is 80; a jump to itself gives -2, that is FE.
    const LineCase cases[] = {
        {"to itself", {"\tORG 1000h", "\tJR 1000h"}, 2, "18 FE", ""},
        {"129 ahead", {"\tORG 1000h", "\tJR 1081h"}, 2, "18 7F", ""},
        {"126 back", {"\tORG 1000h", "\tDJNZ 0F82h"}, 2, "10 80", ""},
        {"130 ahead", {"\tORG 1000h", "\tJR 1082h"}, 2, "", bad + "130' (-126-129 value expected)"},
        {"127 back",
         {"\tORG 1000h", "\tJR NC,$-127"},
         2,
         "",
         bad + "-127' (-126-129 value expected)"},
        // The refused target becomes 0, so the distance from 0 is refused too.
        {"target outside memory",
         {"\tORG 1000h", "\tJR 10000h"},
         2,
         "",
         bad + "-4096' (-126-129 value expected)"},
    };
    for (const LineCase& k : cases) check(k);
    // Two errors here: the target 10000h is out of range and becomes 0, and the distance 0-1000h =
    // -4096 is then refused as well.
    const assembler::Assembly a = assemble({"\tORG 1000h", "\tJR 10000h"});
    EXPECT_EQ(a.error_count, 2);
    // At address 0 the refused target -1 becomes 0, a distance of 0, which is in range. So only
    // the target error remains.
    const assembler::Assembly low = assemble({"\tJR -1"});
    EXPECT_EQ(low.error_count, 1);
}

// Nothing lands outside the 64 KB image: a line whose bytes pass FFFFh is refused.
TEST(Passes, CodePastFFFFhIsRefused)
{
    // NOP fits at FFFEh. LD HL,1234h would take FFFFh-10001h, so it is refused, naming its last
    // address. The counter still moves on by three, so the next NOP stands at 10002h and is
    // refused too, and DB 1,2 after it is refused as well.
    const assembler::Assembly a =
        assemble({"\tORG 0FFFEh", "\tNOP", "\tLD HL,1234h", "\tNOP", "\tDB 1,2"});
    EXPECT_EQ(opcodes_of(a, 2), "00");
    EXPECT_EQ(error_of(a, 3),
              "Invalid address of the instruction. '10001h' (0-FFFFh value expected)");
    EXPECT_EQ(a.lines[3].address, 0x10002);
    EXPECT_EQ(error_of(a, 4),
              "Invalid address of the instruction. '10002h' (0-FFFFh value expected)");
    EXPECT_EQ(a.error_count, 3);
    // Nothing of the refused lines reaches the image or wraps around to address 0.
    EXPECT_EQ(a.last_address, 0xFFFE);
    EXPECT_EQ(a.image[0xFFFF], 0);
    EXPECT_EQ(a.image[0], 0);
}

TEST(Passes, MarkerLineIsDroppedOnlyAtTheEnd)
{
    // The editor's marks line is dropped only when it is the last line. At the start it stays a
    // source line and gives an error.
    const std::string marker = "'quillmarn_bookmarks_and_breakpoints_info: 1,2";
    const assembler::Assembly last = assemble({"\tNOP", marker});
    EXPECT_EQ(last.lines.size(), 1u);
    EXPECT_EQ(last.error_count, 0);
    const assembler::Assembly middle = assemble({marker, "\tNOP"});
    EXPECT_EQ(middle.lines.size(), 2u);
    EXPECT_EQ(middle.error_count, 1);
}

// Lines of any length or byte content are handled and reported, never fatal.
TEST(Passes, HostileLinesAreReportedNotFatal)
{
    // Every byte value from 0 to 255 goes into one line, with CR and LF turned into spaces so the
    // line is not split.
    std::string binary;
    for (int c = 0; c < 256; ++c) binary += static_cast<char>(c == '\r' || c == '\n' ? ' ' : c);
    const std::string huge(1 << 20, 'A');
    std::string chain = "\tLD A,1";
    // 100000 "+" operators, far past the 256-operator limit.
    for (int i = 0; i < 100000; ++i) chain += "+1";
    const assembler::Assembly a = assemble(
        {"\t" + binary, huge, "\t" + huge, chain, "\tDB " + std::string(5000, ','), "\tNOP"});
    EXPECT_EQ(a.lines.size(), 6u);
    EXPECT_EQ(opcodes_of(a, 6), "00");
    EXPECT_TRUE(a.lines[0].has_error);
    EXPECT_EQ(error_of(a, 4), "The expression is too long (more than 256 operators).");
    EXPECT_TRUE(a.lines[4].has_error);
}

// An expression over the operator limit is named as too long wherever it
// stands; one just under the limit is still evaluated.
TEST(Passes, ExpressionOverTheOperatorLimitIsTooLong)
{
    std::string at_limit = "0", over = "0";
    // at_limit holds exactly 256 "+" operators and is still evaluated. over adds one more and is
    // refused on every kind of line that takes an expression.
    for (int i = 0; i < 256; ++i) at_limit += "+0";
    over = at_limit + "+0";
    const std::string too_long = "The expression is too long (more than 256 operators).";
    const assembler::Assembly a =
        assemble({"\tLD A," + at_limit, "\tLD A," + over, "X\tEQU " + over, "\tORG " + over,
                  "\tDS " + over, "\tDB 1," + over, "\tDW " + over});
    EXPECT_EQ(opcodes_of(a, 1), "3E 00");
    for (int line = 2; line <= 7; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(error_of(a, line), too_long);
    }
}

TEST(Passes, LineEndingsAndEmptySource)
{
    const assembler::AssembleOptions opt;
    // LF, a lone CR and CR LF each end one line, so the third line, EI, assembles to FB.
    const assembler::Assembly mixed = assembler::assemble_text("\tNOP\n\tHALT\r\tEI\r\n", opt);
    ASSERT_EQ(mixed.lines.size(), 3u);
    EXPECT_EQ(opcodes_of(mixed, 3), "FB");
    // An empty source has no lines and an empty obj, and its hex is only the end-of-file record.
    const assembler::Assembly empty = assembler::assemble_text("", opt);
    EXPECT_EQ(empty.lines.size(), 0u);
    EXPECT_EQ(empty.error_count, 0);
    EXPECT_TRUE(empty.obj.empty());
    EXPECT_EQ(empty.hex, ":00000001FF\r\n");
}

TEST(Passes, ProgressTextsOnlyWhenInteractive)
{
    std::vector<std::string> shown;
    int yields = 0;
    assembler::Progress progress;
    progress.show = [&](const std::string& a, const std::string& b) {
        shown.push_back(a + "|" + b);
    };
    progress.yield = [&] { ++yields; };
    const std::string src = asm_test::source({"\tNOP", "\tNOP"});
    // A quiet assembly shows no text but still yields.
    assembler::assemble_text(src, {}, progress, false);
    EXPECT_TRUE(shown.empty());
    const int quiet_yields = yields;
    EXPECT_GT(quiet_yields, 0);
    assembler::assemble_text(src, {}, progress, true);
    const std::vector<std::string> expected = {
        "Loading source file.|",      "Performing pass 1.|Line  1", "Performing pass 1.|Line  2",
        "Performing pass 2.|Line  1", "Performing pass 2.|Line  2", "Writing LST file.|",
        "Writing OBJ file.|"};
    EXPECT_EQ(shown, expected);
    // An interactive assembly must yield more than three times beyond twice the quiet count.
    EXPECT_GT(yields - quiet_yields, quiet_yields + 3);
}

}   // namespace
