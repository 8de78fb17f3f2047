/*
 * Builds the four conversions between Single and Long, Integer or Short. Each is a labelled entry
 * followed by its own copies of the shared pack, unpack and negate blocks. Single to Long shifts
 * the mantissa right to its integer part. The others place the magnitude in the mantissa with
 * exponent 158 and let pack_single normalise and round it.
 */
#include "basic/runtime_blocks.h"

namespace basic::runtime {

namespace {

std::vector<RuntimeLine> single_to_long()
{
    RoutineText t;
    t.at("X001", "PUSH HL").append(unpack_single()).op("LD A,C").op("SUB 7FH").op("JR NC,X002");
    // Below 1, or too large to fit 32 bits: 0.
    t.at("X005", "LD BC,0000H").op("LD D,C").op("LD E,C").op("JR X003");
    // A = 158 - exponent: right shifts that leave the integer part.
    t.at("X002", "NEG").op("ADD A,1FH").op("JR Z,X004").op("CP 20H").op("JR NC,X005");
    t.at("X006", "SRL D").op("RR E").op("RR H").op("RR L").op("DEC A").op("JR NZ,X006");
    // The moves after BIT 7,B leave the flags alone, so JR Z still tests the sign. The shifted
    // D:E:H:L becomes B:C:D:E.
    t.at("X004", "BIT 7,B")
        .op("LD B,D")
        .op("LD C,E")
        .op("EX DE,HL")
        .op("JR Z,X003")
        .op("CALL X007");
    t.at("X003", "POP HL").op("RET");
    t.append(negate_long("X007"));
    return t.take();
}

std::vector<RuntimeLine> long_to_single()
{
    RoutineText t;
    // A negative value is negated and A then carries just the sign bit. A positive value leaves
    // B's own byte in A, of which pack_single keeps only bit 7.
    t.at("X101", "PUSH HL")
        .op("LD A,B")
        .op("BIT 7,B")
        .op("JR Z,X102")
        .op("CALL X103")
        .op("LD A,80H");
    // The magnitude as mantissa D:E:H:L with exponent 158: the point behind bit 0.
    t.at("X102", "EX DE,HL")
        .op("LD E,C")
        .op("LD D,B")
        .op("LD B,A")
        .op("LD C,9EH")
        .op("CALL X104")
        .op("POP HL")
        .op("RET");
    t.append(pack_single({"X104", "X107", "X105", "X106", "X108"}));
    t.append(negate_long("X103"));
    return t.take();
}

// X201's text with its labels given, in order, for X201 X202 X203 X206 X204 X205 X207.
std::vector<RuntimeLine> integer_to_single_with(const std::vector<std::string>& l)
{
    RoutineText t;
    // The Integer arrives in DE and becomes the low half of the mantissa. A negative value is
    // replaced by 0 minus itself, with the carry cleared by OR A.
    t.at(l[0], "PUSH HL")
        .op("EX DE,HL")
        .op("LD DE,0000H")
        .op("LD B,H")
        .op("BIT 7,B")
        .op("JR Z," + l[1])
        .op("EX DE,HL")
        .op("OR A")
        .op("SBC HL,DE")
        .op("LD DE,0000H");
    t.at(l[1], "LD C,9EH").op("CALL " + l[2]).op("POP HL").op("RET");
    t.append(pack_single({l[2], l[3], l[4], l[5], l[6]}));
    return t.take();
}

std::vector<RuntimeLine> integer_to_single()
{
    return integer_to_single_with({"X201", "X202", "X203", "X206", "X204", "X205", "X207"});
}

std::vector<RuntimeLine> short_to_single()
{
    RoutineText t;
    // DE = the Short widened to an Integer.
    t.at("X301", "LD E,A").op("RLCA").op("SBC A,A").op("LD D,A").op("CALL X302").op("RET");
    // The Short routine embeds its own Integer copy under X3 labels, so its names do not clash
    // with X201's.
    t.append(integer_to_single_with({"X302", "X303", "X304", "X307", "X305", "X306", "X308"}));
    return t.take();
}

}   // namespace

std::vector<RuntimeRoutine> conversion_routines()
{
    return {
        {18,
         "emit_single_to_long",
         "; Single To Long Conversion Routine",
         {"X001"},
         {},
         single_to_long()},
        {19,
         "emit_long_to_single",
         "; Long To Single Conversion Routine",
         {"X101"},
         {},
         long_to_single()},
        {20,
         "emit_integer_to_single",
         "; Integer To Single Conversion Routine",
         {"X201"},
         {},
         integer_to_single()},
        {21,
         "emit_short_to_single",
         "; Short To Single Conversion Routine",
         {"X301"},
         {},
         short_to_single()},
    };
}

}   // namespace basic::runtime
