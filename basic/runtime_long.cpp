/*
 * Builds the Z80 text of the five long-integer routines, flags 4 to 8, as labelled lines through
 * RoutineText. Each starts from an open_two_operands or negate_long block. A 32-bit value is held
 * as one 16-bit word in the main register set and one in the alternate set, so EXX switches
 * between the halves throughout. long_byte_groups writes the byte-by-byte add or subtract chain
 * that addition, subtraction and comparison share. long_routines pairs each text with its flag,
 * emitter name, title comment and entry labels; none of them lists a needed flag.
 */
#include "basic/runtime_blocks.h"

namespace basic::runtime {

namespace {

// Four five-line groups combining the left operand (alternate set) with the right
// (active set) byte by byte from E up to B: first_op on E, carry_op on the others.
void long_byte_groups(RoutineText& t, const std::string& first_op, const std::string& carry_op)
{
    // Working from E to B runs from the least to the most significant byte, so each step's carry
    // feeds the next. The first group must use the carry-free op so that no stale carry enters
    // byte E.
    const char regs[] = {'E', 'D', 'C', 'B'};
    for (int i = 0; i < 4; ++i) {
        const std::string r(1, regs[i]);
        // "SUB E" takes no A operand; "ADD A,E", "ADC A,D" and "SBC A,D" do.
        const std::string& o = i == 0 ? first_op : carry_op;
        // Each group is exactly five lines and begins with EXX. A caller that relabels the first
        // line, as long_comparison does, therefore labels the EXX that fetches byte E.
        t.op("EXX")
            .op("LD A," + r)
            .op("EXX")
            .op(o + (o == "SUB" ? " " : " A,") + r)
            .op("LD " + r + ",A");
    }
}

std::vector<RuntimeLine> long_addition()
{
    RoutineText t;
    t.append(open_two_operands("A101"));
    long_byte_groups(t, "ADD", "ADC");
    t.op("RET");
    return t.take();
}

std::vector<RuntimeLine> long_subtraction()
{
    RoutineText t;
    t.append(open_two_operands("S101"));
    long_byte_groups(t, "SUB", "SBC");
    // After the chain, carry means a borrow out of the top byte. Otherwise A still holds result
    // byte B, and ORing C, D and E sets Z only when all four bytes are zero; for example, 5 − 5
    // returns Z with no carry.
    t.op("JR C,S102").op("OR C").op("OR D").op("OR E").op("RET");
    // On a borrow the flags still come from the last SBC. If that byte was zero, INC A clears Z
    // while leaving carry intact, so the caller never sees Z together with carry.
    t.at("S102", "RET NZ").op("INC A").op("RET");
    return t.take();
}

std::vector<RuntimeLine> long_multiplication()
{
    RoutineText t;
    // Multiplicand DE:DE', multiplier BC:BC', accumulator HL:HL' (high word in the
    // main set), alternate set active.
    t.at("M101", "LD H,B")
        .op("LD L,C")
        .op("EX DE,HL")
        .op("EX (SP),HL")
        .op("EXX")
        .op("POP DE")
        .op("POP BC")
        .op("EXX")
        .op("POP BC")
        .op("PUSH HL")
        .op("LD HL,0000H")
        .op("EXX")
        .op("LD HL,0000H");
    // Byte 1 waits in C' because the byte step counts in B'.
    t.op("LD A,C")
        .op("LD C,B")
        .op("CALL M102")
        .op("LD A,C")
        .op("CALL M102")
        .op("EXX")
        .op("LD A,C")
        .op("EXX")
        .op("CALL M102")
        .op("EXX")
        .op("LD A,B")
        .op("EXX")
        .op("CALL M102");
    // One accumulator half crosses the EXX on the stack into DE, and the other is copied from HL
    // into BC before returning.
    t.op("PUSH HL").op("EXX").op("POP DE").op("LD B,H").op("LD C,L").op("RET");
    // M102 consumes the eight bits of A, lowest first. For each set bit it adds DE:DE' into
    // HL:HL', with ADC carrying across the sets. The multiplicand doubles on every bit whether or
    // not it was added.
    t.at("M102", "LD B,08H");
    t.at("M104", "SRL A").op("JR NC,M103").op("ADD HL,DE").op("EXX").op("ADC HL,DE").op("EXX");
    // EX DE,HL lets ADD/ADC HL,HL shift DE. ADC in the other set carries the low word's overflow
    // into the high word.
    t.at("M103", "EX DE,HL")
        .op("ADD HL,HL")
        .op("EX DE,HL")
        .op("EXX")
        .op("EX DE,HL")
        .op("ADC HL,HL")
        .op("EX DE,HL")
        .op("EXX")
        .op("DJNZ M104")
        .op("RET");
    return t.take();
}

std::vector<RuntimeLine> long_division()
{
    RoutineText t;
    t.append(negate_long("D104"));
    // D102 differs from D101 only by the EXX after the division, so the two entries hand back
    // opposite register sets. HL is saved around the call in both.
    t.append(open_two_operands("D102"))
        .op("PUSH HL")
        .op("CALL D103")
        .op("EXX")
        .op("POP HL")
        .op("RET");
    t.append(open_two_operands("D101")).op("PUSH HL").op("CALL D103").op("POP HL").op("RET");
    // Signed division; the saved A holds the dividend's top byte (the remainder's sign).
    t.at("D103", "EXX")
        .op("LD A,B")
        .op("EXX")
        .op("XOR B")
        .op("EXX")
        .op("LD A,B")
        .op("PUSH AF")
        .op("BIT 7,B")
        .op("CALL NZ,D104")
        .op("EXX")
        .op("BIT 7,B")
        .op("CALL NZ,D104")
        .op("CALL D105")
        .op("POP AF")
        .op("JP P,D106")
        .op("LD L,A")
        .op("CALL M,D104")
        .op("LD A,L");
    // POP AF brought back two things: the quotient sign, in the flags from the XOR, and the
    // dividend's top byte, in A. L keeps A across D104. OR A then tests that byte, so only a
    // negative dividend negates the remainder, which sits in the other set.
    t.at("D106", "OR A").op("RET P").op("EXX").op("CALL D104").op("EXX").op("RET");
    // Unsigned division: dividend BC:BC', divisor DE:DE', remainder HL:HL', the low
    // words in the set of the left operand.
    t.at("D105", "EXX")
        .op("PUSH BC")
        .op("LD B,D")
        .op("LD C,E")
        .op("EXX")
        .op("EX DE,HL")
        .op("LD D,B")
        .op("LD E,C")
        .op("POP BC")
        .op("PUSH HL")
        .op("LD HL,0000H")
        .op("EXX")
        .op("POP DE")
        .op("LD HL,0000H")
        .op("LD A,20H")
        .op("OR A");
    // Thirty-two rounds, since A starts at 20H. Each round shifts the dividend left into the
    // remainder, tries subtracting the divisor, and adds it back if that borrows.
    t.at("D108", "RL C")
        .op("RL B")
        .op("EXX")
        .op("RL C")
        .op("RL B")
        .op("EXX")
        .op("ADC HL,HL")
        .op("EXX")
        .op("ADC HL,HL")
        .op("EXX")
        .op("SBC HL,DE")
        .op("EXX")
        .op("SBC HL,DE")
        .op("EXX")
        .op("JR NC,D107")
        .op("ADD HL,DE")
        .op("EXX")
        .op("ADC HL,DE")
        .op("EXX");
    // CCF turns "no borrow" into a set carry. The next RL C shifts it in as a quotient bit, so the
    // quotient grows in the dividend's place.
    t.at("D107", "CCF").op("DEC A").op("JR NZ,D108");
    // The last quotient bit is shifted in after the loop. Then the words are moved between the
    // sets and pairs for the return to D103.
    t.op("RL C")
        .op("RL B")
        .op("EXX")
        .op("RL C")
        .op("RL B")
        .op("EXX")
        .op("LD D,B")
        .op("LD E,C")
        .op("PUSH HL")
        .op("EXX")
        .op("POP DE")
        .op("PUSH BC")
        .op("LD B,H")
        .op("LD C,L")
        .op("EXX")
        .op("POP BC")
        .op("RET");
    return t.take();
}

std::vector<RuntimeLine> long_comparison()
{
    RoutineText t;
    t.append(open_two_operands("C101"));
    // This is a second copy of the subtraction chain. Its first line, an EXX, is labelled C105 so
    // that C102 can call it as a subroutine.
    RoutineText diff;
    long_byte_groups(diff, "SUB", "SBC");
    std::vector<RuntimeLine> d = diff.take();
    d.front().label = "C105";
    t.append(d);
    // The outcome matches long subtraction: carry when left is below right (unsigned), Z when they
    // are equal.
    t.op("JR C,C103").op("OR C").op("OR D").op("OR E").op("RET");
    t.at("C103", "RET NZ").op("INC A").op("RET");
    t.append(open_two_operands("C102"));
    // C102 is the signed entry. When the two top bytes differ in sign, it jumps to C104. Otherwise
    // it switches back and calls C105, whose unsigned result then also holds for signed values.
    t.op("LD A,B").op("EXX").op("XOR B").op("JP M,C104").op("EXX").op("CALL C105").op("RET");
    // A's bit 7 is set here. XOR B restores the right operand's top byte, AND 80H keeps its sign,
    // and CP 7FH leaves carry set exactly when the right is nonnegative, that is, when the left is
    // the negative one. Z is never set.
    t.at("C104", "XOR B").op("AND 80H").op("CP 7FH").op("RET");
    return t.take();
}

}   // namespace

std::vector<RuntimeRoutine> long_routines()
{
    return {
        {4, "emit_long_addition", "; Long Addition Routine", {"A101"}, {}, long_addition()},
        {5,
         "emit_long_subtraction",
         "; Long Subtraction Routine",
         {"S101"},
         {},
         long_subtraction()},
        {6,
         "emit_long_multiplication",
         "; Long Multiplication Routine",
         {"M101"},
         {},
         long_multiplication()},
        {7, "emit_long_division", "; Long Division Routine", {"D101", "D102"}, {}, long_division()},
        {8,
         "emit_long_comparison",
         "; Long Comparison Routine",
         {"C101", "C102"},
         {},
         long_comparison()},
    };
}

}   // namespace basic::runtime
