/*
 * Tests expression evaluation and the related helpers against a small symbol table and a location
 * counter of 0x1000. The case table fixes operator precedence, rounding, notations and refusals. A
 * seeded random test checks that a bare literal evaluates as text::parse_literal32 reads it. Other
 * tests cover a long operator chain, hexadecimal formatting and list-item counting.
 */
#include "asm/expressions.h"

#include "platform/number_literals.h"

#include <gtest/gtest.h>

#include <random>

using assembler::invalid_number;

namespace {

struct Table {
    std::vector<assembler::Symbol> storage;
    // symbols is built over storage, so storage must stay declared first for members to be
    // initialised in that order.
    assembler::SymbolTable symbols{storage};
    Table()
    {
        // The last argument is the value, as "LABEL+-1" giving 99 shows.
        symbols.append("LABEL", 1, 100);
        symbols.append("A-B", 2, 7);   // a name holding an operator is found whole
        symbols.append("UNDEF", 3, invalid_number);
        symbols.append("PC", 4, 4660);   // a label named PC wins over the counter
    }
};

TEST(Expressions, OperatorsPrecedenceAndNotations)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"5-3-1", 1},
        {"10-2+3", 11},
        {"8*2/4", 0},
        {"8/4*2", 4},
        {"7/2", 4},
        {"5/2", 2},
        {"-7\\2", -1},
        {"7\\-2", invalid_number},
        {"-5", -5},
        {"+5", 5},
        {"LABEL+-1", 99},
        {"5*-3", invalid_number},
        {"label * 2", 200},
        {"A-B", 7},
        {"A-B+1", 8},
        {"$", 0x1000},
        {"$+2", 0x1002},
        {"2+$", 0x1002},
        {"$-126", 0x1000 - 126},
        {"pc", 4660},
        {"low 1234h", 0x34},
        {"high 1234h", 0x12},
        {"upper 123456h", 0x12},
        {"LOW -1", -1},
        {"high -1", -1},
        {"high UNDEF", invalid_number},
        {"high(1234h)", invalid_number},
        {"1+low 1234h", 0x35},
        {"LABEL-high 1234h", 100 - 0x12},
        {"2*upper 123456h", 0x24},
        {"low low 5", invalid_number},
        {"UNDEF+1", invalid_number},
        {"'A'", 65},
        {"A'A'", 65},
        {"\"A\"", 65},
        {"0FFh", 255},
        {"$FF", 255},
        {"0XFF", 255},
        {"&HFF", 255},
        {"H'FF'", 255},
        {"%1010", 10},
        {"0B1010", 10},
        {"1010B", 10},
        {"B'1010'", 10},
        {"D'10'", 10},
        {".10", 10},
        {"999999999", 999999999},
        {"1000000000", invalid_number},
        {"4294967295", invalid_number},
        {"1/0", invalid_number},
        {"1\\0", invalid_number},
        {"", invalid_number},
        {"999999999*3", -1294967299},
        {"5 +", invalid_number},
        {"1 2", invalid_number},
    };
    Table t;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(assembler::eval_expression(k.text, t.symbols, 0x1000), k.value);
    }
}

// Without labels or operators an operand is exactly the number literal below
// 1000000000, whatever shortcut the evaluator takes for common forms.
TEST(Expressions, OperandWithoutOperatorIsTheLiteral)
{
    std::vector<assembler::Symbol> storage;
    assembler::SymbolTable symbols(storage);
    // The fixed seed makes the 20000 generated strings the same on every run.
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789abcdefABCDEFhHxXbB";
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const int n = std::uniform_int_distribution<int>(1, 13)(rng);
        for (int k = 0; k < n; ++k)
            t += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        // Every even-numbered string starts with a digit, so half are forced to read as numbers
        // rather than as possible names.
        if (i % 2 == 0) t[0] = static_cast<char>('0' + i % 10);
        const double literal = text::parse_literal32(t);
        SCOPED_TRACE(t);
        ASSERT_EQ(assembler::eval_expression(t, symbols, 0),
                  literal < invalid_number ? static_cast<std::int32_t>(literal) : invalid_number);
    }
}

TEST(Expressions, DollarWithoutALabelNamedPcIsTheCounter)
{
    std::vector<assembler::Symbol> storage;
    assembler::SymbolTable symbols(storage);
    EXPECT_EQ(assembler::eval_expression("PC+1", symbols, 0x200), 0x201);
    EXPECT_EQ(assembler::eval_expression("1+pc", symbols, 0x200), 0x201);
}

// Each operator is a level of recursion: a huge chain must be refused, not
// overflow the stack.
TEST(Expressions, VeryLongChainIsRefusedWithoutCrashing)
{
    Table t;
    std::string chain = "1";
    for (int i = 0; i < 200; ++i) chain += "+1";
    // A chain of 200 operators must still evaluate, here to 201.
    EXPECT_EQ(assembler::eval_expression(chain, t.symbols, 0), 201);
    for (int i = 0; i < 200000; ++i) chain += "*1";
    EXPECT_EQ(assembler::eval_expression(chain, t.symbols, 0), invalid_number);
}

TEST(Expressions, HexWithHAndListCounts)
{
    EXPECT_EQ(assembler::hex_with_h(300), "12Ch");
    EXPECT_EQ(assembler::hex_with_h(-200), "-C8h");
    EXPECT_EQ(assembler::hex_with_h(0), "0h");
    // The lowest 32-bit value is formatted with its sign and full magnitude.
    EXPECT_EQ(assembler::hex_with_h(-2147483648LL), "-80000000h");
    struct Case {
        const char* list;
        int items;
    };
    // An empty list counts as one item, and commas inside quotes do not split items.
    const Case cases[] = {{"", 1},      {"1,2,'A'", 3},   {"','", 1},
                          {"',',1", 2}, {"\"a,b\",1", 2}, {"'I','t',''','s'", 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list);
        EXPECT_EQ(assembler::count_list_items(k.list), k.items);
    }
}

}   // namespace
