#include "basic/runtime_blocks.h"

namespace basic::runtime {

namespace {

AddLabels add_labels(char letter)
{
    const std::string p(1, letter);
    if (letter == 'C') return {"C203", "C206", "C205", "C211", "C207", "C210", "C209", "C208"};
    return {p + "202", p + "205", p + "204", p + "210", p + "206", p + "209", p + "208", p + "207"};
}

// A201's text; S201 is the same behind a sign flip of the right operand.
std::vector<RuntimeLine> addition_body(char letter)
{
    const std::string p(1, letter);
    RoutineText t;
    t.append(open_two_operands(p + "201"));
    t.op("PUSH HL").op("CALL " + p + "202").op("CALL " + p + "203").op("POP HL").op("RET");
    t.append(addition_core(add_labels(letter)));
    t.append(pack_single({p + "203", p + "213", p + "211", p + "212", p + "214"}));
    return t.take();
}

std::vector<RuntimeLine> single_addition()
{
    return addition_body('A');
}

std::vector<RuntimeLine> single_subtraction()
{
    std::vector<RuntimeLine> body = addition_body('S');
    body.front().label.clear();
    RoutineText t;
    t.at("S201", "LD A,B").op("XOR 80H").op("LD B,A").append(body);
    return t.take();
}

std::vector<RuntimeLine> single_multiplication()
{
    RoutineText t;
    t.append(open_two_operands("M201")).op("PUSH HL");
    // An operand with exponent 0 is zero: the pack block then gives +0.
    t.op("EXX").append(unpack_single()).op("JR Z,M202");
    t.op("EXX").append(unpack_single()).op("JR Z,M202");
    t.op("CALL M203");
    t.at("M202", "CALL M204").op("POP HL").op("RET");
    // The unbiased exponents are summed in 8 bits; their overflow is the range test.
    t.at("M203", "LD A,B")
        .op("EXX")
        .op("XOR B")
        .op("LD B,A")
        .op("LD A,C")
        .op("EXX")
        .op("SUB 7FH")
        .op("LD B,A")
        .op("LD A,C")
        .op("SUB 7FH")
        .op("ADD A,B")
        .op("JP PO,M205");
    // Out of range: a carry means both were negative (underflow, +0), else the
    // largest magnitude.
    t.op("EXX").op("LD HL,0002H").op("LD (0FF00H),HL").op("LD C,0FFH").op("JR NC,M206").op("INC C");
    t.at("M206", "LD D,C").op("LD E,C").op("LD H,C").op("LD L,00H").op("RET");
    // Multiplier BC:BC', multiplicand DE:DE', accumulator HL:HL', 32 steps in A.
    t.at("M205", "ADD A,80H")
        .op("EXX")
        .op("LD C,A")
        .op("PUSH BC")
        .op("PUSH DE")
        .op("LD B,H")
        .op("LD C,L")
        .op("EXX")
        .op("POP BC")
        .op("PUSH HL")
        .op("EXX")
        .op("POP DE")
        .op("LD A,20H");
    t.at("M208", "DEC C")
        .op("INC C")
        .op("JR NZ,M207")
        .op("CP 09H")
        .op("JR C,M207")
        .op("SUB 08H")
        .op("PUSH AF")
        .op("EXX")
        .op("LD A,C")
        .op("LD C,B")
        .op("LD B,00H")
        .op("EXX")
        .op("LD C,B")
        .op("LD B,A")
        .op("EXX")
        .op("LD A,L")
        .op("LD L,H")
        .op("LD H,00H")
        .op("EXX")
        .op("LD L,H")
        .op("LD H,A")
        .op("POP AF")
        .op("JR M208");
    t.at("M207", "EXX")
        .op("SRL B")
        .op("RR C")
        .op("EXX")
        .op("RR B")
        .op("RR C")
        .op("JR NC,M209")
        .op("ADD HL,DE")
        .op("EXX")
        .op("ADC HL,DE")
        .op("EXX");
    t.at("M209", "EXX")
        .op("RR H")
        .op("RR L")
        .op("EXX")
        .op("RR H")
        .op("RR L")
        .op("DEC A")
        .op("JR NZ,M208");
    t.op("EXX").op("PUSH HL").op("EXX").op("POP DE").op("POP BC").op("RET");
    t.append(pack_single({"M204", "M212", "M210", "M211", "M213"}));
    return t.take();
}

std::vector<RuntimeLine> single_division()
{
    RoutineText t;
    t.append(open_two_operands("D201")).op("PUSH HL");
    // A zero dividend gives +0 whatever the divisor, without an error.
    t.op("EXX").append(unpack_single()).op("JR Z,D202");
    t.op("EXX").append(unpack_single()).op("JR NZ,D203");
    t.op("LD HL,0001H").op("LD (0FF00H),HL").op("LD C,00H").op("JR D202");
    t.at("D203", "CALL D205");
    t.at("D202", "CALL D206");
    t.at("D204", "POP HL").op("RET");
    // Exponent difference in 8 bits: its overflow, and the difference -128 whose
    // biased exponent would wrap to 0FFH, are out of range (error 2, +0).
    t.at("D205", "LD A,C")
        .op("SUB 7FH")
        .op("LD C,A")
        .op("LD A,B")
        .op("EXX")
        .op("XOR B")
        .op("LD B,A")
        .op("LD A,C")
        .op("PUSH DE")
        .op("EXX")
        .op("SUB 7FH")
        .op("SUB C")
        .op("JP PE,D207")
        .op("CP 80H")
        .op("JR Z,D207");
    // Remainder HL:HL', divisor DE:DE', quotient built in BC:BC', 32 steps in A.
    t.op("ADD A,7FH")
        .op("LD B,H")
        .op("LD C,L")
        .op("POP HL")
        .op("PUSH BC")
        .op("EXX")
        .op("LD C,A")
        .op("POP DE")
        .op("PUSH BC")
        .op("LD A,20H")
        .op("JR D211");
    t.at("D207", "POP DE").op("LD HL,0002H").op("LD (0FF00H),HL").op("LD C,00H").op("RET");
    t.at("D211", "OR A")
        .op("SBC HL,DE")
        .op("EXX")
        .op("SBC HL,DE")
        .op("EXX")
        .op("CCF")
        .op("JR C,D208")
        .op("ADD HL,DE")
        .op("EXX")
        .op("ADC HL,DE")
        .op("EXX")
        .op("OR A");
    t.at("D208", "RL C")
        .op("RL B")
        .op("EXX")
        .op("RL C")
        .op("RL B")
        .op("BIT 7,H")
        .op("EXX")
        .op("JR NZ,D209")
        .op("ADD HL,HL")
        .op("EXX")
        .op("ADC HL,HL")
        .op("EXX")
        .op("JR D210");
    // A remainder with its top bit set is not doubled; the divisor is halved instead.
    t.at("D209", "EXX").op("SRL D").op("RR E").op("EXX").op("RR D").op("RR E");
    t.at("D210", "DEC A").op("JR NZ,D211");
    t.op("EXX").op("PUSH BC").op("EXX").op("LD H,B").op("LD L,C").op("POP DE").op("POP BC").op(
        "RET");
    t.append(pack_single({"D206", "D214", "D212", "D213", "D215"}));
    return t.take();
}

// The comparison's copy of the pack block answers in the flags only: zero (Z, P)
// only for a difference that is exactly zero, otherwise the difference's sign with Z
// clear, however small the difference or wherever its exponent ends.
std::vector<RuntimeLine> comparison_answer()
{
    std::vector<RuntimeLine> pack = pack_single({"C204", "C216", "C214", "C215", "C217"});
    RoutineText t;
    t.append({pack.begin(), pack.begin() + 3});
    // Reached with exponent 0: a zero mantissa, or the bare leading one of two zeros
    // added, is equal; anything else is a tiny difference and its sign decides.
    t.at("C216", "LD A,D").op("ADD A,A").op("OR E").op("OR H").op("OR L").op("RET Z").op("JR C217");
    for (auto it = pack.begin() + 7; it != pack.end(); ++it) {
        if (it->instruction == "OR C") t.op("OR 7FH");   // S from the sign, Z never set here
        else t.append({*it});
    }
    return t.take();
}

std::vector<RuntimeLine> single_comparison()
{
    RoutineText t;
    std::vector<RuntimeLine> open = open_two_operands("");
    open.front().label.clear();
    t.at("C202", "LD A,B")
        .op("XOR 80H")
        .op("LD B,A")
        .append(open)
        .op("PUSH HL")
        .op("CALL C203")
        .op("CALL C204")
        .op("POP HL")
        .op("RET");
    t.append(addition_core(add_labels('C')));
    // Equality: -0 counts as +0. B is turned into the exponent field (the sign in the
    // carry) and, unless that is 0, back: only a zero loses its sign, also when its
    // top byte 80H is shared with -x of exponent field 1. C stays as it was.
    t.at("C201", "LD A,C").op("RLA").op("RL B").op("JR Z,C212").op("RR B");
    t.at("C212", "EXX")
        .op("POP HL")
        .op("POP DE")
        .op("POP BC")
        .op("PUSH HL")
        .op("LD A,C")
        .op("RLA")
        .op("RL B")
        .op("JR Z,C213")
        .op("RR B");
    t.at("C213", "LD A,B")
        .op("EXX")
        .op("CP B")
        .op("RET NZ")
        .op("EXX")
        .op("LD A,C")
        .op("EXX")
        .op("CP C")
        .op("RET NZ")
        .op("EXX")
        .op("LD A,D")
        .op("EXX")
        .op("CP D")
        .op("RET NZ")
        .op("EXX")
        .op("LD A,E")
        .op("EXX")
        .op("CP E")
        .op("RET");
    t.append(comparison_answer());
    return t.take();
}

}   // namespace

std::vector<RuntimeRoutine> single_routines()
{
    return {
        {9,
         "emit_single_addition",
         "; Single Precision Addition Routine",
         {"A201"},
         {},
         single_addition()},
        {10,
         "emit_single_subtraction",
         "; Single Precision Subtraction Routine",
         {"S201"},
         {},
         single_subtraction()},
        {11,
         "emit_single_multiplication",
         "; Single Precision Multiplication Routine",
         {"M201"},
         {},
         single_multiplication()},
        {12,
         "emit_single_division",
         "; Single Precision Division Routine",
         {"D201"},
         {},
         single_division()},
        {13,
         "emit_single_comparison",
         "; Single Precision Comparison Routine",
         {"C201", "C202"},
         {},
         single_comparison()},
    };
}

}   // namespace basic::runtime
