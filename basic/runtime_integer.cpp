/*
 * Builds the Integer and Short multiply, divide and compare routines, registered under flags 1 to
 * 3 and 15 to 17. Multiplication shifts and adds. Division is a restoring shift-and-subtract on
 * the magnitudes, with the signs applied afterwards. The comparisons return their result in flags.
 */
#include "basic/runtime_blocks.h"

namespace basic::runtime {

namespace {

std::vector<RuntimeLine> integer_multiplication()
{
    RoutineText t;
    // The multiplicand moves to BC while the multiplier in DE is shifted out of D's top bit over
    // 16 steps. DEC D then INC D leaves D unchanged and sets Z only when D is zero. The byte skip
    // needs at least 9 steps left, because the count is tested only at M004 and would wrap if M003
    // were reached with 0.
    t.at("M001", "PUSH BC").op("LD B,H").op("LD C,L").op("LD HL,0000H").op("LD A,10H");
    // With D zero and at least 9 steps left, eight steps are one byte move.
    t.at("M003", "DEC D")
        .op("INC D")
        .op("JR NZ,M002")
        .op("CP 09H")
        .op("JR C,M002")
        .op("SUB 08H")
        .op("PUSH AF")
        .op("LD D,E")
        .op("LD E,H")
        .op("LD H,L")
        .op("LD L,00H")
        .op("POP AF")
        .op("JR M003");
    // Bits carried out of HL enter E behind the multiplier and are not shifted out within the 16
    // steps, so HL holds the low 16 bits of the product.
    t.at("M002", "ADD HL,HL").op("RL E").op("RL D").op("JR NC,M004").op("ADD HL,BC");
    t.at("M004", "DEC A").op("JR NZ,M003").op("POP BC").op("RET");
    return t.take();
}

std::vector<RuntimeLine> integer_division()
{
    RoutineText t;
    // The saved S flag is the quotient's sign, the saved A the dividend's high byte.
    t.at("D001", "LD A,D").op("XOR H").op("LD A,H").op("PUSH AF");
    t.op("BIT 7,H").op("JR Z,D002").append(negate_pair('H', 'L'));
    t.at("D002", "BIT 7,D").op("JR Z,D003").append(negate_pair('D', 'E'));
    // D004 returns the quotient in HL and the remainder in DE. The quotient is negated when the
    // signs differed and the remainder when the dividend was negative, so -7 divided by 2 gives -3
    // and -1.
    t.at("D003", "CALL D004")
        .op("POP AF")
        .op("JP P,D005")
        .op("PUSH AF")
        .append(negate_pair('H', 'L'))
        .op("POP AF");
    t.at("D005", "OR A").op("RET P").append(negate_pair('D', 'E')).op("RET");
    // Unsigned restoring division, 16 steps.
    t.at("D004", "PUSH BC")
        .op("LD B,D")
        .op("LD C,E")
        .op("EX DE,HL")
        .op("LD HL,0000H")
        .op("LD A,10H");
    // OR A clears the carry left by RL D, because SBC HL,BC would otherwise subtract it as well.
    t.at("D009", "ADD HL,HL").op("SLA E").op("RL D").op("JR NC,D006").op("INC L").op("OR A");
    t.at("D006", "SBC HL,BC").op("JR NC,D007").op("ADD HL,BC").op("JR D008");
    t.at("D007", "INC E");
    t.at("D008", "DEC A").op("JR NZ,D009").op("EX DE,HL").op("POP BC").op("RET");
    return t.take();
}

std::vector<RuntimeLine> integer_comparison()
{
    RoutineText t;
    // With equal signs, XOR has cleared the carry, so SBC HL,DE is a plain HL minus DE. With
    // different signs, A becomes D's sign bit: 80H minus 7FH gives no carry and a positive result,
    // while 00H minus 7FH gives a carry and a negative one.
    t.at("C001", "LD A,H")
        .op("XOR D")
        .op("JP P,C002")
        .op("XOR H")
        .op("AND 80H")
        .op("CP 7FH")
        .op("RET");   // signs differ: right's decides
    t.at("C002", "SBC HL,DE").op("RET");
    return t.take();
}

std::vector<RuntimeLine> short_multiplication()
{
    RoutineText t;
    // The multiplier in A is rotated out through the carry, and after eight RLCA steps A is back
    // at its starting value.
    t.at("M01", "PUSH BC").op("PUSH DE").op("EX DE,HL").op("LD HL,0000H").op("LD B,08H");
    t.at("M03", "ADD HL,HL").op("RLCA").op("JR NC,M02").op("ADD HL,DE");
    t.at("M02", "DJNZ M03").op("POP DE").op("POP BC").op("RET");
    return t.take();
}

std::vector<RuntimeLine> short_division()
{
    RoutineText t;
    // Here the divisor arrives in A and the dividend in L. The saved A is the dividend, tested at
    // D05.
    t.at("D01", "LD H,A").op("XOR L").op("LD A,L").op("PUSH AF");
    t.op("BIT 7,H").op("JR Z,D02").op("LD A,H").op("NEG").op("LD H,A");
    t.at("D02", "BIT 7,L").op("JR Z,D03").op("LD A,L").op("NEG").op("LD L,A");
    t.at("D03", "LD A,H")
        .op("CALL D04")
        .op("LD H,A")
        .op("POP AF")
        .op("JP P,D05")
        .op("PUSH AF")
        .op("LD A,H")
        .op("NEG")
        .op("LD H,A")
        .op("POP AF");
    t.at("D05", "OR A")
        .op("LD A,H")
        .op("RET P")
        .op("LD A,L")
        .op("NEG")
        .op("LD L,A")
        .op("LD A,H")
        .op("RET");
    // Returns the quotient in A and the remainder in both L and H.
    t.at("D04", "PUSH BC").op("LD H,A").op("XOR A").op("LD B,08H");
    t.at("D08", "ADD A,A").op("SLA L").op("JR NC,D06").op("INC A");
    t.at("D06", "CP H").op("JR C,D07").op("SUB H").op("INC L");
    t.at("D07", "DJNZ D08").op("LD H,A").op("LD A,L").op("LD L,H").op("POP BC").op("RET");
    return t.take();
}

std::vector<RuntimeLine> short_comparison()
{
    RoutineText t;
    t.at("C01", "LD H,A")
        .op("XOR L")
        .op("JP P,C02")
        .op("XOR H")
        .op("AND 80H")
        .op("CP 7FH")
        .op("RET");
    t.at("C02", "LD A,H").op("SUB L").op("RET");
    return t.take();
}

}   // namespace

std::vector<RuntimeRoutine> integer_routines()
{
    return {
        {1,
         "emit_integer_multiplication",
         "; Integer Multiplication Routine",
         {"M001"},
         {},
         integer_multiplication()},
        {2,
         "emit_integer_division",
         "; Integer Division Routine",
         {"D001"},
         {},
         integer_division()},
        {3,
         "emit_integer_comparison",
         "; Integer Comparison Routine",
         {"C001"},
         {},
         integer_comparison()},
        {15,
         "emit_short_multiplication",
         "; Short Multiplication Routine",
         {"M01"},
         {},
         short_multiplication()},
        {16, "emit_short_division", "; Short Division Routine", {"D01"}, {}, short_division()},
        {17,
         "emit_short_comparison",
         "; Short Comparison Routine",
         {"C01"},
         {},
         short_comparison()},
    };
}

}   // namespace basic::runtime
