#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "compiler_run_support.h"
#include "runtime_single_model_test.h"

// Assignments compiled, assembled and run, their results set against a
// reference written from the typing rules: an assignment converts every
// operand to the destination's type (narrowing keeps the low bytes, Single to
// a whole number cuts toward zero) and computes there, wrapping at the width.
namespace basic {
namespace {

using testing::assemble_and_run;
using testing::CompileFolder;
using testing::ProgramRun;
using testing::value_of;

enum Type { Short = 2, Integer = 3, Long = 4, Single = 5 };

const char* type_name(int t)
{
    static const char* names[] = {"", "", "Short", "Integer", "Long", "Single"};
    return names[t];
}
const char* prefix(int t)
{
    static const char* names[] = {"", "", "s", "i", "l", "f"};
    return names[t];
}
int bytes(int t)
{
    return t == Short ? 1 : t == Integer ? 2 : 4;
}

// A value in a type: whole numbers as their signed value, Singles as their bits.
struct Value {
    int type;
    std::int64_t whole = 0;
    std::uint32_t bits = 0;
};

std::uint32_t float_bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::int64_t wrap(std::int64_t v, int type)
{
    switch (type) {
    case Short: return static_cast<std::int8_t>(v);
    case Integer: return static_cast<std::int16_t>(v);
    default: return static_cast<std::int32_t>(v);
    }
}

Value convert(const Value& v, int to)
{
    if (v.type == to) return v;
    if (to == Single) return {to, 0, float_bits(static_cast<float>(v.whole))};
    std::int64_t whole = v.whole;
    if (v.type == Single) {
        float f;
        std::memcpy(&f, &v.bits, 4);
        whole = static_cast<std::int64_t>(std::trunc(f));
    }
    return {to, wrap(whole, to), 0};
}

// Division as the run-time routines define it: by zero every quotient bit is
// 1 (so -1, or 1 for a negative dividend) and the remainder is the dividend.
Value operate(const Value& a, const std::string& op, const Value& b)
{
    const int t = a.type;
    if (t == Single) {
        single_model::Result r = op == "+"   ? single_model::add(a.bits, b.bits)
                                 : op == "-" ? single_model::subtract(a.bits, b.bits)
                                 : op == "*" ? single_model::multiply(a.bits, b.bits)
                                             : single_model::divide(a.bits, b.bits);
        return {t, 0, r.bits};
    }
    std::int64_t v = 0;
    if (op == "+") v = a.whole + b.whole;
    if (op == "-") v = a.whole - b.whole;
    if (op == "*") v = a.whole * b.whole;
    if (op == "/") v = b.whole == 0 ? (a.whole < 0 ? 1 : -1) : a.whole / b.whole;
    if (op == "Mod") v = b.whole == 0 ? a.whole : a.whole % b.whole;
    return {t, wrap(v, t), 0};
}

std::uint32_t raw(const Value& v)
{
    if (v.type == Single) return v.bits;
    const int n = bytes(v.type) * 8;
    return static_cast<std::uint32_t>(v.whole) & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1);
}

struct ValueSet {
    const char* what;
    // Operand values a and b per type, as BASIC constants and as Values.
    const char* texts[6][2];
    Value values[6][2];
};

Value whole(int t, std::int64_t v)
{
    return {t, v, 0};
}
Value real(float f)
{
    return {Single, 0, float_bits(f)};
}

TEST(CompiledOperations, EveryOperatorInEveryTypeAndTypePairMatchesTheTypingRules)
{
    const ValueSet sets[] = {
        {"ordinary values and narrowing conversions",
         {{}, {}, {"-7", "2"}, {"-1234", "25"}, {"100000", "-7"}, {"7.5", "-2"}},
         {{},
          {},
          {whole(Short, -7), whole(Short, 2)},
          {whole(Integer, -1234), whole(Integer, 25)},
          {whole(Long, 100000), whole(Long, -7)},
          {real(7.5f), real(-2.0f)}}},
        {"wrap-round at every width",
         {{}, {}, {"-128", "-1"}, {"30000", "5000"}, {"2000000000", "1000000000"}, {"3", "0.5"}},
         {{},
          {},
          {whole(Short, -128), whole(Short, -1)},
          {whole(Integer, 30000), whole(Integer, 5000)},
          {whole(Long, 2000000000), whole(Long, 1000000000)},
          {real(3.0f), real(0.5f)}}},
        {"division by zero",
         {{}, {}, {"100", "0"}, {"-300", "0"}, {"123456", "0"}, {"3", "0"}},
         {{},
          {},
          {whole(Short, 100), whole(Short, 0)},
          {whole(Integer, -300), whole(Integer, 0)},
          {whole(Long, 123456), whole(Long, 0)},
          {real(3.0f), real(0.0f)}}},
    };
    const char* ops[] = {"+", "-", "*", "/", "Mod"};
    for (const ValueSet& set : sets) {
        SCOPED_TRACE(set.what);
        std::string source;
        for (int t = Short; t <= Single; ++t)
            source +=
                "Dim " + std::string(prefix(t)) + "a, " + prefix(t) + "b As " + type_name(t) + "\n";
        for (int t = Short; t <= Single; ++t)
            for (int k = 0; k < 2; ++k)
                source += std::string(prefix(t)) + (k ? "b" : "a") + " = " + set.texts[t][k] + "\n";
        struct Expected {
            std::string name;
            std::string statement;
            int type;
            std::uint32_t raw;
        };
        std::vector<Expected> expected;
        for (int d = Short; d <= Single; ++d)
            for (int a = Short; a <= Single; ++a)
                for (int b = Short; b <= Single; ++b)
                    for (const char* op : ops) {
                        if (d == Single && std::string(op) == "Mod") continue;
                        const std::string name = "r" + std::to_string(expected.size());
                        const std::string statement =
                            name + " = " + prefix(a) + "a " + op + " " + prefix(b) + "b";
                        source += "Dim " + name + " As " + type_name(d) + "\n" + statement + "\n";
                        const Value v =
                            operate(convert(set.values[a][0], d), op, convert(set.values[b][1], d));
                        expected.push_back({name, statement, d, raw(v)});
                    }
        CompileFolder f;
        f.compile(source);
        ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
        ProgramRun r = assemble_and_run(f, {}, 20000000);
        ASSERT_TRUE(r.halted);
        for (const Expected& e : expected)
            EXPECT_EQ(value_of(r, f.state, e.name, bytes(e.type)), e.raw)
                << e.statement << " (" << type_name(e.type) << ")";
    }
}

// Longer expressions: precedence, left association, parentheses, results kept
// in the target or in temporaries, and the widening of steps to the target.
TEST(CompiledOperations, ExpressionsFollowPrecedenceAndTheTargetType)
{
    CompileFolder f;
    f.compile(R"(Dim a, b, c, x, y, z, w, q As Integer
Dim s1, s2, s3 As Short
Dim l As Long
Dim g As Single
Dim arr(5), brr(2) As Integer
Dim h As Single
a = 7
b = 5
c = 3
s1 = 100
s2 = 3
x = a + b * c
y = a - b - c
z = (a + b) * c
w = 10
w = w * 2 + 1
q = (a * b) + (c * a) - w Mod c
l = s1 * s2 + 1
s3 = s1 * s2 + 1
g = a / b + 0.5
arr(a - 5) = a * b + c
arr(1) = arr(a - 5) - 1
arr(a - 4) = arr(2) * arr(2) + arr(1)
h = arr(a - 5) * 2.5
brr(1) = arr(a - 6) * 2
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, {}, 1000000);
    ASSERT_TRUE(r.halted);
    auto integer = [&](const char* n) {
        return static_cast<std::int16_t>(value_of(r, f.state, n, 2));
    };
    EXPECT_EQ(integer("x"), 22);
    EXPECT_EQ(integer("y"), -1);
    EXPECT_EQ(integer("z"), 36);
    EXPECT_EQ(integer("w"), 21);
    EXPECT_EQ(integer("q"), 35 + 21 - 0);
    EXPECT_EQ(static_cast<std::int32_t>(value_of(r, f.state, "l", 4)), 301);   // in Long: no wrap
    EXPECT_EQ(static_cast<std::int8_t>(value_of(r, f.state, "s3", 1)), 45);    // 301 in a byte
    EXPECT_EQ(value_of(r, f.state, "g", 4), float_bits(1.9f));
    const std::size_t arr = testing::address_of(f.state, "arr");
    auto element = [&](int k) {
        return static_cast<std::int16_t>(r.machine.memory[arr + 2 * k]
                                         | r.machine.memory[arr + 2 * k + 1] << 8);
    };
    EXPECT_EQ(element(2), 38);
    EXPECT_EQ(element(1), 37);
    EXPECT_EQ(element(3), 38 * 38 + 37);
    // An index computed inside the expression keeps its own type and never
    // lands in the target, whether a Single or an element.
    EXPECT_EQ(value_of(r, f.state, "h", 4), float_bits(95.0f));
    EXPECT_EQ(r.machine.memory[testing::address_of(f.state, "brr") + 2], 74);
}

// Under an Integer or Long target an index step runs in the target's type
// like every other step: 20 * 20 must not wrap at the Shorts' width.
TEST(CompiledOperations, AnIndexOfShortsIsWidenedToAnIntegerOrLongTarget)
{
    CompileFolder f;
    f.compile(R"(Dim s1, s2 As Short
Dim x As Integer
Dim y As Long
Dim a(401) As Short
s1 = 20
s2 = 20
a(400) = 7
a(144) = 3
x = a(s1 * s2)
y = a(s1 * s2)
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, {}, 100000);
    ASSERT_TRUE(r.halted);
    EXPECT_EQ(value_of(r, f.state, "x", 2), 7u);
    EXPECT_EQ(value_of(r, f.state, "y", 4), 7u);
}

// The typing rule at work: the operation runs in the target's type, so an
// Integer target of two Longs divides their low words.
TEST(CompiledOperations, AnIntegerTargetDividesLongsInItsOwnWidth)
{
    CompileFolder f;
    f.compile("Dim l1, l2 As Long\nDim i As Integer\nl1 = 100000\nl2 = 10\ni = l1 / l2\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, {}, 100000);
    ASSERT_TRUE(r.halted);
    EXPECT_EQ(static_cast<std::int16_t>(value_of(r, f.state, "i", 2)), -3107);
}

// The conversion edges: sign extension, the low bytes kept, Single cut toward
// zero, and a Long too wide for a Single rounded with a tie away from zero.
TEST(CompiledOperations, ConversionEdges)
{
    CompileFolder f;
    f.compile(R"(Dim i As Integer
Dim s As Short
Dim l, big, cut, neg As Long
Dim li As Integer
Dim ls As Short
Dim g, h, tie As Single
Dim gi As Integer
i = -1
l = i
big = 305419896
li = big
ls = big
s = -2
g = s
h = 2.75
cut = h
h = -2.75
neg = h
gi = h
big = 16777217
tie = big
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, {}, 100000);
    ASSERT_TRUE(r.halted);
    EXPECT_EQ(value_of(r, f.state, "l", 4), 0xFFFFFFFFu);
    EXPECT_EQ(value_of(r, f.state, "li", 2), 0x5678u);
    EXPECT_EQ(value_of(r, f.state, "ls", 1), 0x78u);
    EXPECT_EQ(value_of(r, f.state, "g", 4), float_bits(-2.0f));
    EXPECT_EQ(value_of(r, f.state, "cut", 4), 2u);
    EXPECT_EQ(static_cast<std::int32_t>(value_of(r, f.state, "neg", 4)), -2);
    EXPECT_EQ(static_cast<std::int16_t>(value_of(r, f.state, "gi", 2)), -2);
    EXPECT_EQ(value_of(r, f.state, "tie", 4), float_bits(16777218.0f));
}

// Not and the logic operations on Booleans and on Shorts, constants included.
TEST(CompiledOperations, LogicOperationsOnBooleansAndShorts)
{
    CompileFolder f;
    f.compile(R"(Dim t, u, b1, b2, b3, b4, b5, b6, b7 As Boolean
Dim s, s1, s2, s3, s4, s5, s6, s7 As Short
t = True
u = False
b1 = Not t
b2 = t And u
b3 = t Or u
b4 = t Xor True
b5 = t Nand u
b6 = u Nor False
b7 = t Nxor u
s = 12
s1 = Not s
s2 = s And 10
s3 = s Or 3
s4 = s Xor 255
s5 = s Nand 10
s6 = 5 Nor 2
s7 = s Nxor 12
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, {}, 100000);
    ASSERT_TRUE(r.halted);
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"b1", 0x00}, {"b2", 0x00}, {"b3", 0xFF}, {"b4", 0x00}, {"b5", 0xFF},
        {"b6", 0xFF}, {"b7", 0x00}, {"s1", 0xF3}, {"s2", 0x08}, {"s3", 0x0F},
        {"s4", 0xF3}, {"s5", 0xF7}, {"s6", 0xF8}, {"s7", 0xFF},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(value_of(r, f.state, name, 1), want) << name;
}

}   // namespace
}   // namespace basic
