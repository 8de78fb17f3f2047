/*
 * Tests format_asm_code, which lays each source line out in label, mnemonic, argument and comment
 * fields according to FormatOptions. The tests also check that quoted text and scrambled protected
 * lines are left as they are, and that formatted source assembles to the same object bytes. They
 * check that stored options are clamped to their ranges when read, and they cover the text helpers
 * the formatter uses.
 */
#include "asmedit/source_formatter.h"

#include "asm/assembler.h"
#include "asm/protected_lines.h"
#include "platform/settings_store.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

using asmedit::format_asm_code;
using asmedit::FormatOptions;

const std::string tab = "\t";

TEST(SourceFormatter, WorkedExamplesWithDefaults)
{
    const FormatOptions d;
    struct Case {
        std::string in, out;
    };
    // With the defaults, blanks around commas are removed, and a comment starts 22 characters
    // after the tab as ";  " followed by its text. "ld a,5" is 6 characters and gets 16 blanks,
    // "EX AF,AF'" is 9 and gets 13. Arguments already past that column, such as the 26-character
    // LD HL line, are followed by three blanks instead.
    const Case cases[] = {
        {"START:  ld  a, 5 ;set A", "START:" + tab + "ld a,5" + std::string(16, ' ') + ";  set A"},
        {";comment at the left", tab + std::string(22, ' ') + ";  comment at the left"},
        {"LOOP", "LOOP"},
        {"", ""},
        {"  NOP", tab + "NOP"},
        {"NOP", "NOP"},   // first column: taken for a label
        {"\tDB 1,2, 3", tab + "DB 1,2,3"},
        {"\tDB ',',0", tab + "DB ',',0"},   // a quoted comma: arguments untouched
        {"\tLD A,';' ; semi", tab + "LD A,';'" + std::string(14, ' ') + ";  semi"},
        {"\tEX AF,AF' ;x", tab + "EX AF,AF'" + std::string(13, ' ') + ";  x"},
        {"\tLD HL,0123456789ABCDEF0123 ;c", tab + "LD HL,0123456789ABCDEF0123   ;  c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(format_asm_code(c.in, d), c.out);
    }
    // CR LF line ends survive, and in mixed text each line keeps its own ending while trailing
    // blanks such as those after "b" are dropped.
    EXPECT_EQ(format_asm_code("a\r\n  nop\r\n", d), "a\r\n" + tab + "nop\r\n");
    // Lines by the one rule, each keeping its own line end.
    EXPECT_EQ(format_asm_code("a\n  nop\rb  \r\n", d), "a\n" + tab + "nop\rb\r\n");
}

TEST(SourceFormatter, OptionsChangeTheFields)
{
    struct Case {
        std::string in, out;
        FormatOptions o;
    };
    FormatOptions colon;
    colon.label_add_colon = 1;
    FormatOptions width;
    width.label_tabs = 0;
    width.label_width = 8;
    FormatOptions comma;
    comma.argument_space_after_comma = 1;
    FormatOptions ctabs;
    ctabs.comment_tabs = 2;
    FormatOptions atabs;
    atabs.argument_tabs = 1;
    // Adding a colon never doubles one that is there. With no label tabs, a label is padded with
    // blanks to width 8, so "X" gets 7, and a longer label gets one blank. Comment tabs put two
    // tabs before the comment, and argument tabs put a tab between the mnemonic and its arguments.
    const Case cases[] = {
        {"NOP", "NOP:", colon},
        {"LOOP: NOP", "LOOP:" + tab + "NOP", colon},
        {"X NOP", "X" + std::string(7, ' ') + "NOP", width},
        {"ABCDEFGHIJ NOP", "ABCDEFGHIJ NOP", width},
        {"\tDB 1,2, 3", tab + "DB 1, 2, 3", comma},
        {"\tNOP ;c", tab + "NOP" + tab + tab + ";  c", ctabs},
        {"\tLD A,B", tab + "LD" + tab + "A,B", atabs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(format_asm_code(c.in, c.o), c.out);
    }
}

// Blanks inside strings belong to the data: collapsing them would change the bytes.
TEST(SourceFormatter, TextInQuotesAndProtectedLinesStayAsTheyAre)
{
    const FormatOptions d;
    EXPECT_EQ(format_asm_code("\tDB   'A  B'", d), tab + "DB 'A  B'");
    EXPECT_EQ(format_asm_code("\tDB \"x\t ;y\"   ;c", d),
              tab + "DB \"x\t ;y\"" + std::string(12, ' ') + ";  c");
    FormatOptions comma;
    comma.argument_space_after_comma = 1;
    // The blank before the comma is kept and only one is added after it, so the quoted blanks stay
    // intact.
    EXPECT_EQ(format_asm_code("\tDB 'a  b' ,1", comma), tab + "DB 'a  b' , 1");

    assembler::Scrambler crypt;
    // The scrambler is reset so the line is scrambled from a known starting state; the formatter
    // returns such a line unchanged.
    crypt.crypt_reset();
    const std::string hidden = crypt.crypt_line("  LD   A,  ' x '   ;   k");
    EXPECT_EQ(format_asm_code(hidden, d), hidden);
}

TEST(SourceFormatter, FormattedSourceAssemblesToTheSameBytes)
{
    const std::string source =
        "START:  ld  a, 5 ;set A\r\n"
        "   DB   'A  B', \"x;  y\"  ,  3\r\n"
        "\tEX AF,AF'   ; swap\r\n"
        "msg:  DB ' , '\r\n"
        "\tjr   START\r\n";
    const assembler::AssembleOptions o;
    const assembler::Assembly before = assembler::assemble_text(source, o);
    // Both comma settings must assemble without errors to the same object bytes as the unformatted
    // source.
    for (int comma = 0; comma <= 1; ++comma) {
        FormatOptions f;
        f.argument_space_after_comma = comma;
        const assembler::Assembly after = assembler::assemble_text(format_asm_code(source, f), o);
        EXPECT_EQ(assembler::assembler_error_list(before), "");
        EXPECT_EQ(before.error_count, 0);
        EXPECT_EQ(after.error_count, 0);
        EXPECT_EQ(after.obj, before.obj) << comma;
    }
}

// A hand-edited settings file asked Format Code for two billion tabs, which ended
// the program: every value is read within its row's range.
TEST(SourceFormatter, StoredValuesOutOfRangeAreTakenAtTheNearestEnd)
{
    QTemporaryDir dir;
    platform::SettingsStore store{dir.filePath(QStringLiteral("s.ini"))};
    store.save_setting_long("Assembler Format Code - Label Tabs", 2000000000);
    store.save_setting_long("Assembler Format Code - Comment Start Column", -7);
    store.save_setting_long("Assembler Format Code - Label Width", 21);
    // 2000000000 label tabs clamp to 4, -7 clamps to 0, and 21 clamps to 20, so "X NOP" gets four
    // tabs after the label.
    const FormatOptions o = asmedit::read_format_options(store);
    EXPECT_EQ(o.label_tabs, 4);
    EXPECT_EQ(o.comment_start_column, 0);
    EXPECT_EQ(o.label_width, 20);
    EXPECT_EQ(o.argument_min_space, 1);   // missing: the default
    EXPECT_EQ(format_asm_code("X NOP", o), "X" + tab + tab + tab + tab + "NOP");
}

TEST(SourceFormatter, TextRoutines)
{
    // The replacement repeats until the pattern is gone, so five blanks become one.
    EXPECT_EQ(asmedit::replace_until_gone("a     b", "  ", " "), "a b");
    EXPECT_TRUE(asmedit::inside_quotes("DB ',',0", ','));
    EXPECT_FALSE(asmedit::inside_quotes("DB 1,\"a\"", ','));
    // The apostrophe inside double quotes does not end the quoted text, so the comma after it
    // still counts as quoted.
    EXPECT_TRUE(asmedit::inside_quotes("DB \"it's, x\"", ','));
}

}   // namespace
