/*
 * Each operand emitter is called directly on a bare CompilerState, and the instructions it appends
 * to comp_out_lines are compared with an expected sequence. A negative ref is a variable's offset
 * below the 0FF00H base. A ref of d*100000 + k is an array element: d is the array's distance
 * below the base and k is the distance of an index variable from state_with_index_variables.
 */
#include <gtest/gtest.h>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

// The instruction sequences of the operand loads and stores, by operand form.
namespace basic {
namespace {

enum class Emitter { load_a, load_l, store_a, load_hl, load_de, store_hl, load_long, store_long };

struct Case {
    const char* what;
    Emitter emitter;
    // In the rows, 1 and 2 are one-byte types, 3 is two bytes, and 4 and 5 are four bytes.
    int type;   // the type's number; 0: the text is a constant
    const char* text;
    long ref;
    const char* code;   // instructions separated by " / "
};

// Index variables the variable-index cases refer to, by distance.
CompilerState state_with_index_variables()
{
    CompilerState st;
    const BasicType s = BasicType::short_;
    const BasicType i = BasicType::integer;
    st.comp_vars.push_back({"k", s, -3, 0, "global"});       // Short index, reached through IX
    st.comp_vars.push_back({"j", i, -5, 0, "global"});       // Integer index, through IX
    st.comp_vars.push_back({"far", i, -150, 0, "global"});   // Integer index, absolute
    st.comp_vars.push_back({"kf", s, -160, 0, "global"});    // Short index, absolute
    return st;
}

std::string emitted(const CompilerState& st)
{
    std::string t;
    for (std::string_view l : st.comp_out_lines)
        t += (t.empty() ? "" : " / ") + std::string(l.substr(1));
    return t;
}

bool run(CompilerState& st, const Case& c)
{
    // Store emitters take no text; they store what the registers already hold.
    const BasicType type = basic_type(c.type);
    switch (c.emitter) {
    case Emitter::load_a: return emit_load_a(st, type, c.text, c.ref);
    case Emitter::load_l: return emit_load_l(st, type, c.text, c.ref);
    case Emitter::store_a: return emit_store_a(st, type, c.ref);
    case Emitter::load_hl: return emit_load_hl(st, type, c.text, c.ref);
    case Emitter::load_de: return emit_load_de(st, type, c.text, c.ref);
    case Emitter::store_hl: return emit_store_hl(st, type, c.ref);
    case Emitter::load_long: return emit_load_long(st, type, c.text, c.ref);
    case Emitter::store_long: return emit_store_long(st, type, c.ref);
    }
    return false;
}

// A far operand is reached through HL as an absolute address: -127 becomes 0FF00H-7FH = 0FE81H,
// while -126 is still IX-7EH. Loading into DE through HL first parks HL in BC. A far store of HL
// moves the value to DE with EX DE,HL. A long element store keeps DE on the stack while DE carries
// the offset.
TEST(OperandEmitters, SequencesFollowTheOperandForm)
{
    using E = Emitter;
    // For 40*100000+3, the Short index at -3 is zero-extended with LD H,00H, doubled twice for
    // four-byte elements, and added to 0FED8H, the array 40 below the base. Word elements are
    // doubled once and bytes not at all. Far indexes are read through HL from 0FE6AH or 0FE60H. As
    // constants, -1 and 255 both give 0FFH. For a Long, BC takes the high word, so 100000 = 186A0H
    // loads BC with 0001H and DE with 86A0H.
    const Case cases[] = {
        {"byte at the IX limit", E::load_a, 2, "", -126, "LD A,(IX-7EH)"},
        {"byte past the IX limit", E::load_a, 2, "", -127, "LD HL,0FE81H / LD A,(HL)"},
        {"byte into L", E::load_l, 1, "", -1, "LD L,(IX-01H)"},
        {"byte stored far", E::store_a, 2, "", -127, "LD HL,0FE81H / LD (HL),A"},
        {"word at the IX limit", E::load_hl, 3, "", -126, "LD L,(IX-7EH) / LD H,(IX-7DH)"},
        {"word far", E::load_hl, 3, "", -130,
         "LD HL,0FE7EH / LD E,(HL) / INC HL / LD D,(HL) / EX DE,HL"},
        {"word into DE far", E::load_de, 3, "", -130,
         "LD B,H / LD C,L / LD HL,0FE7EH / LD E,(HL) / INC HL / LD D,(HL) / LD H,B / LD L,C"},
        {"word into DE near", E::load_de, 3, "", -14, "LD E,(IX-0EH) / LD D,(IX-0DH)"},
        {"word stored far", E::store_hl, 3, "", -130,
         "EX DE,HL / LD HL,0FE7EH / LD (HL),E / INC HL / LD (HL),D"},
        {"long near", E::load_long, 4, "", -7,
         "LD E,(IX-07H) / LD D,(IX-06H) / LD C,(IX-05H) / LD B,(IX-04H)"},
        {"long stored near", E::store_long, 4, "", -7,
         "LD (IX-07H),E / LD (IX-06H),D / LD (IX-05H),C / LD (IX-04H),B"},
        {"long stored far", E::store_long, 5, "", -200,
         "LD HL,0FE38H / LD (HL),E / INC HL / LD (HL),D / INC HL / LD (HL),C / INC HL / "
         "LD (HL),B"},
        {"single element by a Short index", E::load_long, 5, "", 40 * 100000 + 3,
         "LD L,(IX-03H) / LD H,00H / ADD HL,HL / ADD HL,HL / EX DE,HL / LD HL,0FED8H / "
         "ADD HL,DE / LD E,(HL) / INC HL / LD D,(HL) / INC HL / LD C,(HL) / INC HL / LD B,(HL)"},
        {"long element stored by a Short index", E::store_long, 4, "", 40 * 100000 + 3,
         "PUSH DE / LD L,(IX-03H) / LD H,00H / ADD HL,HL / ADD HL,HL / EX DE,HL / "
         "LD HL,0FED8H / ADD HL,DE / POP DE / LD (HL),E / INC HL / LD (HL),D / INC HL / "
         "LD (HL),C / INC HL / LD (HL),B"},
        {"byte element by a far Integer index", E::load_a, 2, "", 20 * 100000 + 150,
         "LD HL,0FE6AH / LD E,(HL) / INC HL / LD D,(HL) / LD HL,0FEECH / ADD HL,DE / "
         "LD A,(HL)"},
        {"byte element stored by an Integer index", E::store_a, 2, "", 20 * 100000 + 5,
         "LD L,(IX-05H) / LD H,(IX-04H) / EX DE,HL / LD HL,0FEECH / ADD HL,DE / LD (HL),A"},
        {"word element by a Short index", E::load_hl, 3, "", 20 * 100000 + 3,
         "LD L,(IX-03H) / LD H,00H / ADD HL,HL / EX DE,HL / LD HL,0FEECH / ADD HL,DE / "
         "LD E,(HL) / INC HL / LD D,(HL) / EX DE,HL"},
        {"word element into DE", E::load_de, 3, "", 20 * 100000 + 5,
         "LD B,H / LD C,L / LD L,(IX-05H) / LD H,(IX-04H) / ADD HL,HL / EX DE,HL / "
         "LD HL,0FEECH / ADD HL,DE / LD E,(HL) / INC HL / LD D,(HL) / LD H,B / LD L,C"},
        {"word element stored", E::store_hl, 3, "", 20 * 100000 + 5,
         "LD B,H / LD C,L / LD L,(IX-05H) / LD H,(IX-04H) / ADD HL,HL / EX DE,HL / "
         "LD HL,0FEECH / ADD HL,DE / LD D,B / LD E,C / LD (HL),E / INC HL / LD (HL),D"},
        {"byte into L far", E::load_l, 2, "", -127, "LD HL,0FE81H / LD L,(HL)"},
        {"byte stored near", E::store_a, 1, "", -1, "LD (IX-01H),A"},
        {"word stored near", E::store_hl, 3, "", -3, "LD (IX-03H),L / LD (IX-02H),H"},
        {"long far", E::load_long, 4, "", -200,
         "LD HL,0FE38H / LD E,(HL) / INC HL / LD D,(HL) / INC HL / LD C,(HL) / INC HL / "
         "LD B,(HL)"},
        {"byte element into L by a Short index", E::load_l, 1, "", 20 * 100000 + 3,
         "LD L,(IX-03H) / LD H,00H / EX DE,HL / LD HL,0FEECH / ADD HL,DE / LD L,(HL)"},
        {"byte element by a far Short index", E::load_a, 2, "", 20 * 100000 + 160,
         "LD HL,0FE60H / LD E,(HL) / LD D,00H / LD HL,0FEECH / ADD HL,DE / LD A,(HL)"},
        {"word element by a far Integer index", E::load_hl, 3, "", 20 * 100000 + 150,
         "LD HL,0FE6AH / LD E,(HL) / INC HL / LD D,(HL) / EX DE,HL / ADD HL,HL / EX DE,HL / "
         "LD HL,0FEECH / ADD HL,DE / LD E,(HL) / INC HL / LD D,(HL) / EX DE,HL"},
        {"long element by a far Short index", E::load_long, 4, "", 40 * 100000 + 160,
         "LD HL,0FE60H / LD E,(HL) / LD D,00H / EX DE,HL / ADD HL,HL / ADD HL,HL / EX DE,HL / "
         "LD HL,0FED8H / ADD HL,DE / LD E,(HL) / INC HL / LD D,(HL) / INC HL / LD C,(HL) / "
         "INC HL / LD B,(HL)"},
        {"Short -1", E::load_a, 0, "-1", 0, "LD A,0FFH"},
        {"Short 255", E::load_a, 0, "255", 0, "LD A,0FFH"},
        {"Short in hex into L", E::load_l, 0, "&H10", 0, "LD L,10H"},
        {"Integer -1", E::load_hl, 0, "-1", 0, "LD HL,0FFFFH"},
        {"Integer into DE", E::load_de, 0, "4000H", 0, "LD DE,4000H"},
        {"Long -2", E::load_long, 0, "-2", 0, "LD BC,0FFFFH / LD DE,0FFFEH"},
        {"Long 100000", E::load_long, 0, "100000", 0, "LD BC,0001H / LD DE,86A0H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state per row keeps each row's lines and messages separate.
        CompilerState st = state_with_index_variables();
        ASSERT_TRUE(run(st, c));
        EXPECT_EQ(emitted(st), c.code);
        EXPECT_TRUE(st.shown_messages.empty());
    }
}

TEST(OperandEmitters, SingleConstantLoadsAsItsBitPattern)
{
    CompilerState st;
    std::string text = "1.5";
    ASSERT_TRUE(parse_single_const(st, text));
    ASSERT_TRUE(emit_load_long(st, BasicType::none, text, 0));
    EXPECT_EQ(emitted(st), "LD BC,3FC0H / LD DE,0000H");
}

TEST(OperandEmitters, RefusedConstantEmitsNothing)
{
    // Here code holds the type name expected in the message. 256 and -129 are refused for a Short,
    // 65536 for an Integer, and 4294967296 for a Long.
    const Case cases[] = {
        {"Short too big", Emitter::load_a, 0, "256", 0, "Short"},
        {"Short too small", Emitter::load_l, 0, "-129", 0, "Short"},
        {"Integer too big", Emitter::load_hl, 0, "65536", 0, "Integer"},
        {"Long too big", Emitter::load_long, 0, "4294967296", 0, "Long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompilerState st;
        EXPECT_FALSE(run(st, c));
        // A refused constant appends no instruction and shows exactly one message naming its text
        // and type.
        EXPECT_TRUE(st.comp_out_lines.empty());
        ASSERT_EQ(st.shown_messages.size(), 1u);
        EXPECT_NE(st.shown_messages[0].find(std::string("Argument '") + c.text + "' is not a valid "
                                            + c.code + " type constant."),
                  std::string::npos)
            << st.shown_messages[0];
    }
}

}   // namespace
}   // namespace basic
