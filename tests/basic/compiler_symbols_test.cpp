/*
 * Tests the compiler's symbol helpers, each on a fresh CompilerState. Typed constant parsers
 * either rewrite their argument text in place or refuse it with exactly one shown message.
 * Variable and array operands resolve to a type number and a reference, name checks record
 * accepted names per scope, and there are generated labels, argument splitting and the standard
 * keyword table with its load log. Each refusal is read back from shown_messages, whose entries
 * start with the line-0 prefix and an empty source line.
 */
#include <gtest/gtest.h>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "basic/keyword_table.h"

// Typed constants, operand resolution, names, labels and the keyword table.
namespace basic {
namespace {

// Selects which constant parser run_check applies, so one table of cases can cover every type.
enum class Check { boolean, short_, integer, long_, single, single_decl };

// Forwards text to the chosen parser, which may rewrite it in place; the final false is reached
// only for a value outside the enumeration.
bool run_check(CompilerState& st, Check c, std::string& text)
{
    switch (c) {
    case Check::boolean: return parse_boolean_const(st, text);
    case Check::short_: return parse_short_const(st, text);
    case Check::integer: return parse_integer_const(st, text);
    case Check::long_: return parse_long_const(st, text);
    case Check::single: return parse_single_const(st, text);
    case Check::single_decl: return parse_single_const_decl(st, text);
    }
    return false;
}

TEST(TypedConstants, AcceptAndNormaliseOrRefuseWithTheirMessage)
{
    struct Case {
        Check check;
        const char* in;
        const char* out;   // normalised text, or the message ending of a refusal
    };
    // Accepted values come back as unsigned decimal of their bit pattern. For example, Short -1
    // becomes 255 and -128 becomes 128 (modulo 256), and Long -1 becomes 4294967295. Single 1.5
    // becomes 1069547520, its IEEE pattern 3FC00000H. A Short accepts -128 through 255, so 256 and
    // -129 are refused. A Boolean accepts True or False in any case, or 1 or 0. The declaration
    // form of Single keeps decimal text but drops redundant zeros and adds a leading 0.
    const Case cases[] = {
        {Check::short_, "-128", "128"},
        {Check::short_, "-1", "255"},
        {Check::short_, "&HFF", "255"},
        {Check::short_, "'A'", "65"},
        {Check::short_, "256", "' is not a valid Short type constant."},
        {Check::short_, "-129", "' is not a valid Short type constant."},
        {Check::boolean, "True", "255"},
        {Check::boolean, "TRUE", "255"},
        {Check::boolean, "false", "0"},
        {Check::boolean, "1", "255"},
        {Check::boolean, "0", "0"},
        {Check::boolean, "2", "' is not a valid Boolean type constant."},
        {Check::boolean, "-1", "' is not a valid Boolean type constant."},
        {Check::integer, "-32768", "32768"},
        {Check::integer, "0FFFFH", "65535"},
        {Check::integer, "65536", "' is not a valid Integer type constant."},
        {Check::integer, "1.5", "' is not a valid Integer type constant."},
        {Check::long_, "-1", "4294967295"},
        {Check::long_, "0FFFFFFFFH", "4294967295"},
        {Check::long_, "-2147483648", "2147483648"},
        {Check::long_, "4294967296", "' is not a valid Long type constant."},
        {Check::long_, "-2147483649", "' is not a valid Long type constant."},
        {Check::single, "1.5", "1069547520"},
        {Check::single, "-2.5", "3223322624"},
        {Check::single, "12345678901",
         "' is not a valid Single type constant (it is longer than 10 chars)."},
        {Check::single, "1.2.3", "' is not a valid Single type constant."},
        {Check::single_decl, "007.50", "7.5"},
        {Check::single_decl, "-.5", "-0.5"},
        {Check::single_decl, "2.50", "2.5"},
        {Check::single_decl, "12", "12"},
        {Check::single_decl, "8765432.1", "8765432.1"},   // not 8765432.09 from 8765432.0999...
        {Check::single_decl, "0.0000001", "0.0000001"},
        {Check::single_decl, "&H10", "' is not a valid Single type constant."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CompilerState st;
        std::string text = c.in;
        // Every refusal ending starts with the quote that closes the argument, so a leading quote
        // tells the two kinds of expected output apart.
        const bool refused = std::string(c.out).front() == '\'';
        EXPECT_EQ(run_check(st, c.check, text), !refused);
        if (refused) {
            // A refusal must show exactly one message and no more, so the full text can be
            // compared.
            ASSERT_EQ(st.shown_messages.size(), 1u);
            EXPECT_EQ(st.shown_messages[0],
                      "Error in line 0:\r\n\r\nArgument '" + std::string(c.in) + c.out);
        } else {
            EXPECT_EQ(text, c.out);
            EXPECT_TRUE(st.shown_messages.empty());
        }
    }
}

// A name listed in comp_consts for the current scope is replaced by its value text. The #[1] form
// is replaced by the code of the single stored text literal "A", which is 65.
TEST(TypedConstants, NamedAndTextConstantsStandForTheirValues)
{
    CompilerState st;
    st.comp_scope = "global";
    st.comp_consts.push_back({"N", "12", "global", 0});
    st.comp_literals.push_back("A");
    std::string named = "N";
    std::string literal = "#[1]";
    EXPECT_TRUE(parse_short_const(st, named));
    EXPECT_TRUE(parse_integer_const(st, literal));
    EXPECT_EQ(named, "12");
    EXPECT_EQ(literal, "65");
}

// A field list is read as name, type, reference, a count and scope. Type numbers are 3 for Integer
// and 4 for Long, and 0 with reference 0 means the operand was refused.
TEST(OperandResolution, TypesAndReferencesByForm)
{
    CompilerState st;
    using T = BasicType;
    st.comp_vars = {{"a", T::integer, -20, 10, "global"}, {"i", T::short_, -1, 0, "global"},
                    {"bo", T::boolean, -2, 0, "global"},  {"sg", T::single, -30, 0, "global"},
                    {"x", T::long_, -50, 0, "global"},    {"x", T::short_, -51, 0, "p"}};
    st.comp_scope = "global";
    struct Case {
        const char* text;
        int type;
        long ref;
    };
    // With a constant index the reference moves by two bytes per element: a(3) gives -20 + 3*2 =
    // -14. A Short variable index gives the array's base magnitude times 100000 plus the index
    // variable's magnitude, here 20*100000 + 1. A leading zero, a sign, hex, a Boolean or Single
    // index, an index too large, an unclosed parenthesis and an undeclared name are all refused.
    const Case cases[] = {
        {"a(3)", 3, -14},
        {"a", 3, -20},
        {"a(i)", 3, 20 * 100000 + 1},
        {"a(03)", 0, 0},
        {"a(+3)", 0, 0},
        {"a(&H3)", 0, 0},
        {"a(300)", 0, 0},
        {"a(bo)", 0, 0},
        {"a(sg)", 0, 0},
        {"a(3", 0, 0},
        {"y", 0, 0},
        {"x", 4, -50},
        {"a(5000000000000000000)", 0, 0},   // far past the base, not wrapped back below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(type_number(variable_type(st, c.text)), c.type);
        EXPECT_EQ(variable_ref(st, c.text), c.ref);
    }
    // Only the shadowed name changes; the global i is still reached from scope p.
    st.comp_scope = "p";   // the procedure's own variable hides the global one
    EXPECT_EQ(variable_ref(st, "x"), -51);
    EXPECT_EQ(variable_ref(st, "i"), -1);
}

TEST(Names, SyntaxAndFreedomChecks)
{
    CompilerState st;
    st.comp_scope = "global";
    // Syntax failures other than an empty name return false without showing a message.
    EXPECT_TRUE(check_name_syntax(st, "_a1"));
    EXPECT_FALSE(check_name_syntax(st, "1a"));
    EXPECT_FALSE(check_name_syntax(st, "a-b"));
    EXPECT_TRUE(st.shown_messages.empty());
    EXPECT_FALSE(check_name_syntax(st, ""));
    EXPECT_NE(st.shown_messages.back().find("Variable name missing..."), std::string::npos);

    // Keywords match regardless of case, and #define counts as one. The message spells the keyword
    // as the table holds it, so makebit is reported as MakeBit.
    for (const char* reserved : {"Dim", "dIM", "#DEFINE", "makebit"}) {
        SCOPED_TRACE(reserved);
        EXPECT_FALSE(check_name_free(st, reserved));
    }
    EXPECT_NE(st.shown_messages.back().find("Reserved system keyword 'MakeBit' used for user "
                                            "element name."),
              std::string::npos);
    // An accepted name is recorded in the current scope. Names differ by case, so count is still
    // free after Count, while a second Count is refused.
    EXPECT_TRUE(check_name_free(st, "Count"));
    EXPECT_TRUE(check_name_free(st, "count"));
    EXPECT_FALSE(check_name_free(st, "Count"));
    EXPECT_NE(st.shown_messages.back().find("User element name already used within the same "
                                            "scope."),
              std::string::npos);
    // A name recorded in the global scope is free again inside scope p.
    st.comp_scope = "p";
    EXPECT_TRUE(check_name_free(st, "Count"));
    EXPECT_FALSE(check_name_free(st, "p"));   // the scope's own name, refused silently
}

TEST(Names, OperandChecksReportWhatIsWrong)
{
    CompilerState st;
    // These checks return true when they have reported a fault. A non-Boolean operand and a
    // declared variable pass with false and no message.
    EXPECT_FALSE(check_not_boolean(st, BasicType::short_, "s"));
    EXPECT_FALSE(check_variable_declared(st, BasicType::integer, "i"));
    EXPECT_TRUE(st.shown_messages.empty());
    // The braced list evaluates its elements in order, so the three messages arrive in the order
    // of these rows. The argument 1+2 is not a name and gets its own message.
    const std::pair<bool, const char*> reports[] = {
        {check_not_boolean(st, BasicType::boolean, "f"),
         "Boolean data type variable can not be used here: 'f'."},
        {check_variable_declared(st, BasicType::none, "zz"), "Variable not declared: 'zz'."},
        {check_variable_declared(st, BasicType::none, "1+2"),
         "Variable argument expected here: '1+2'."},
    };
    ASSERT_EQ(st.shown_messages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(reports[i].first);
        EXPECT_EQ(st.shown_messages[i],
                  std::string("Error in line 0:\r\n\r\n") + reports[i].second);
    }
}

// Past L9999 the labels keep every digit, so a long program never defines
// one twice.
TEST(Names, GeneratedLabelsKeepAllDigitsPastNineThousandNineHundredNinetyNine)
{
    // The counter goes up before each label is formed, with at least four digits and zero padding,
    // so setting it to 9998 yields L9999 next.
    CompilerState st;
    EXPECT_EQ(new_label(st), "L0001");
    st.comp_label_counter = 9998;
    EXPECT_EQ(new_label(st), "L9999");
    EXPECT_EQ(new_label(st), "L10000");
    EXPECT_EQ(new_label(st), "L10001");
}

TEST(Names, NextArgumentKeepsParenthesesAndQuotesWhole)
{
    // Each call removes the leading argument and the comma and space after it from list. A comma
    // inside parentheses or quotes does not split, and an empty list gives an empty result.
    std::string list = "x, f(a, g(b, c)), \"p, q\"";
    EXPECT_EQ(next_argument(list), "x");
    EXPECT_EQ(next_argument(list), "f(a, g(b, c))");
    EXPECT_EQ(next_argument(list), "\"p, q\"");
    EXPECT_EQ(list, "");
    EXPECT_EQ(next_argument(list), "");
}

TEST(KeywordTable, BuiltTableAndItsLoadLog)
{
    // The standard table holds 66 reserved keywords, and its block start equals that count. It has
    // no load log until the table is built.
    KeywordTable table = standard_keyword_table();
    EXPECT_EQ(table.basic_keyword_count(), 66);
    EXPECT_EQ(table.basic_keyword_block_start, 66);
    EXPECT_EQ(
        std::count(table.basic_keyword_reserved.begin(), table.basic_keyword_reserved.end(), true),
        66);
    EXPECT_TRUE(table.comp_load_log.empty());
    // Positions count from 1 in table order, with Dim first.
    const std::pair<const char*, long> places[] = {
        {"Dim", 1},    {"VarAddr", 8}, {"Include", 19},  {"#define", 23}, {"RAMEND", 24},
        {"While", 33}, {"Step", 41},   {"ByRefOut", 53}, {"Qt", 58},      {"Peek", 59}};
    for (const auto& [word, place] : places)
        EXPECT_EQ(find_basic_keyword(table, word), place) << word;

    std::vector<std::string> coloured;
    // The callback receives each of the 66 keywords once, and each is logged as "keyword (main):
    // ".
    build_basic_keywords(table, [&](const std::string& w) { coloured.push_back(w); });
    // Adding Include again in another case is blocked. The count stays 66 and the log ends with
    // the last keyword, a blank line and the blocked entry.
    add_basic_keyword(table, {}, "iNCLUDE", true);   // a duplicate in another case
    close_basic_keyword_set(table, true);
    EXPECT_EQ(coloured.size(), 66u);
    EXPECT_EQ(table.basic_keyword_count(), 66);
    EXPECT_EQ(count_occurrences(table.comp_load_log, "keyword (main): "), 66);
    const std::string tail = "keyword (main): MakeBit\r\n\r\nkeyword blocked (main): iNCLUDE\r\n";
    EXPECT_EQ(table.comp_load_log.substr(table.comp_load_log.size() - tail.size()), tail);
}

}   // namespace
}   // namespace basic
