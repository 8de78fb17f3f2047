/*
 * Builds the Z80 line lists shared by the run-time routines, using RoutineText to collect labelled
 * and unlabelled lines in order. Singles are handled unpacked, as sign byte B, exponent C and
 * mantissa D:E:H:L. addition_core works on two such values held in the main and alternate register
 * sets, and pack_single rounds and repacks the active set. Labels are passed in, so each routine
 * that embeds a block gives it its own names.
 */
#include "basic/runtime_blocks.h"

namespace basic::runtime {

RoutineText& RoutineText::op(std::string instruction)
{
    m_lines.push_back({std::string(), std::move(instruction)});
    return *this;
}

RoutineText& RoutineText::at(std::string label, std::string instruction)
{
    m_lines.push_back({std::move(label), std::move(instruction)});
    return *this;
}

RoutineText& RoutineText::append(const std::vector<RuntimeLine>& block)
{
    m_lines.insert(m_lines.end(), block.begin(), block.end());
    return *this;
}

std::vector<RuntimeLine> open_two_operands(const std::string& label)
{
    RoutineText t;
    t.at(label, "EXX").op("POP HL").op("POP DE").op("POP BC").op("PUSH HL").op("EXX");
    return t.take();
}

std::vector<RuntimeLine> negate_pair(char high, char low)
{
    const std::string h(1, high), l(1, low);
    RoutineText t;
    // The high byte starts from LD A,00H rather than XOR A, because XOR A would clear the borrow
    // from the low byte. For HL = 0001H this gives L = FFH, then H = FFH.
    t.op("XOR A")
        .op("SUB " + l)
        .op("LD " + l + ",A")
        .op("LD A,00H")
        .op("SBC A," + h)
        .op("LD " + h + ",A");
    return t.take();
}

std::vector<RuntimeLine> negate_long(const std::string& label)
{
    RoutineText t;
    t.at(label, "XOR A")
        .op("SUB E")
        .op("LD E,A")
        .op("LD A,00H")
        .op("SBC A,D")
        .op("LD D,A")
        .op("LD A,00H")
        .op("SBC A,C")
        .op("LD C,A")
        .op("LD A,00H")
        .op("SBC A,B")
        .op("LD B,A")
        .op("RET");
    return t.take();
}

std::vector<RuntimeLine> unpack_single()
{
    RoutineText t;
    // C's top bit, the exponent's low bit, lands in bit 7 of D and is then set there as the
    // leading mantissa bit. L starts at zero as the guard byte.
    t.op("LD L,00H")
        .op("LD H,E")
        .op("LD E,D")
        .op("LD D,C")
        .op("SET 7,D")
        .op("RL C")   // exponent bit 0 into the carry
        .op("LD A,B")
        .op("ADC A,A")   // the exponent; Z when it is 0, the sign in the carry
        .op("LD C,A");
    return t.take();
}

std::vector<RuntimeLine> pack_single(const PackLabels& l)
{
    RoutineText t;
    t.at(l.test, "LD A,C").op("OR A").op("JR NZ," + l.normalise);
    t.at(l.zero, "LD B,A").op("LD E,A").op("LD D,A").op("RET");
    // Shifts the mantissa left and lowers the exponent until bit 7 of D is set. If the exponent
    // reaches zero first, the result is zero.
    t.at(l.normalise, "BIT 7,D")
        .op("JR NZ," + l.round)
        .op("LD A,C")
        .op("OR A")
        .op("JR Z," + l.zero)
        .op("DEC C")
        .op("SLA L")
        .op("RL H")
        .op("RL E")
        .op("RL D")
        .op("JP " + l.normalise);
    // Half away from zero on the guard byte; an all-ones mantissa carries into C.
    t.at(l.round, "LD A,L")
        .op("ADD A,80H")
        .op("LD A,H")
        .op("ADC A,00H")
        .op("LD L,A")
        .op("LD A,E")
        .op("ADC A,00H")
        .op("LD H,A")
        .op("LD A,D")
        .op("ADC A,00H")
        .op("JR NC," + l.pack)
        .op("INC C");
    // ADD A,A drops the leading bit, and SRL C followed by RRA moves the exponent's low bit into
    // bit 7 of the top mantissa byte. Only bit 7 of B supplies the sign.
    t.at(l.pack, "ADD A,A")
        .op("SRL C")
        .op("RRA")
        .op("LD E,A")
        .op("LD A,B")
        .op("AND 80H")
        .op("OR C")
        .op("LD D,A")
        .op("LD B,D")
        .op("LD C,E")
        .op("EX DE,HL")
        .op("RET");
    return t.take();
}

namespace {

// Four byte groups over L, H, E, D between the two sets: first_op for L, then
// carry_op for the others ("ADD"/"ADC" or "SUB"/"SBC").
void byte_groups(RoutineText& t, const std::string& first_op, const std::string& carry_op)
{
    const char regs[] = {'L', 'H', 'E', 'D'};
    for (int i = 0; i < 4; ++i) {
        const std::string r(1, regs[i]);
        const std::string& o = i == 0 ? first_op : carry_op;
        // Each group combines the active set's byte with the same register of the other set and
        // leaves the result in the active set. Carries run from L up to D.
        const std::string a = o + (o == "SUB" ? " " : " A,") + r;   // "SUB L", "SBC A,H"
        t.op("LD A," + r).op("EXX").op(a).op("EXX").op("LD " + r + ",A");
    }
}

}   // namespace

std::vector<RuntimeLine> addition_core(const AddLabels& l)
{
    RoutineText t;
    t.at(l.start, "EXX").append(unpack_single()).op("EXX").append(unpack_single());
    t.op("LD A,C")
        .op("EXX")
        .op("SUB C")
        .op("JR Z," + l.sign)
        .op("JR NC," + l.align)
        .op("NEG")
        .op("EXX");
    t.at(l.align, "SRL D")
        .op("RR E")
        .op("RR H")
        .op("RR L")
        .op("INC C")
        .op("DEC A")
        .op("JR NZ," + l.align);
    // Bit 7 of the XOR of both B bytes is set only when the signs differ. Values with equal signs
    // go to the addition and the rest to the subtraction.
    t.at(l.sign, "LD A,B").op("EXX").op("XOR B").op("EXX").op("JP M," + l.magnitude);
    byte_groups(t, "ADD", "ADC");
    t.op("JR NC," + l.done);
    t.at(l.carry, "LD A,D")
        .op("RR D")
        .op("RR E")
        .op("RR H")
        .op("RR L")
        .op("OR C")
        .op("OR E")
        .op("OR H")
        .op("OR L")
        .op("JR Z," + l.done)
        .op("INC C")
        .op("JR " + l.done);
    // The set with the larger mantissa is made active for the subtraction.
    t.at(l.magnitude, "LD A,D").op("EXX").op("CP D").op("JR C," + l.subtract).op("JR NZ," + l.swap);
    t.op("LD A,E").op("EXX").op("CP E").op("JR C," + l.subtract).op("JR NZ," + l.swap);
    t.op("LD A,H").op("EXX").op("CP H").op("JR C," + l.subtract).op("JR NZ," + l.swap);
    t.op("LD A,L").op("EXX").op("CP L").op("JR C," + l.subtract);
    // Equal mantissas also arrive here. The subtraction never touches B, so the result keeps the
    // sign of the operand with the larger mantissa.
    t.at(l.swap, "EXX");
    RoutineText sub;
    byte_groups(sub, "SUB", "SBC");
    std::vector<RuntimeLine> s = sub.take();
    s.front().label = l.subtract;
    t.append(s);
    t.at(l.done, "RET");
    return t.take();
}

}   // namespace basic::runtime
