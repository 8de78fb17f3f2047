#include "basic/runtime_blocks.h"

#include "core/hex_text.h"

#include <array>
#include <cstdint>

namespace basic::runtime {

namespace {

// "LD A," with the character's code in the library's hexadecimal form.
std::string load_char(char c)
{
    return "LD A," + core::asm_hex2(static_cast<std::uint8_t>(c)) + "H";
}

std::string word(std::uint32_t v)
{
    return core::asm_hex4(static_cast<std::uint16_t>(v)) + "H";
}

// The powers of ten of the Long and Single digits, 10^9 down to 10.
constexpr std::array<std::uint32_t, 9> powers = {1000000000, 100000000, 10000000, 1000000, 100000,
                                                 10000,      1000,      100,      10};

// One digit step of the Long and Single prints: the magnitude so far divided by
// the power, then the digit routine.
void digit_step(RoutineText& t, std::uint32_t power, const std::string& divide,
                const std::string& digit)
{
    t.op("PUSH BC")
        .op("PUSH DE")
        .op("LD BC," + word(power >> 16))
        .op("LD DE," + word(power))
        .op("CALL " + divide)
        .op("CALL " + digit);
}

// Sends A to the port kept in the cell IX+01H.
void send_to_cell_port(RoutineText& t)
{
    t.op("LD C,(IX+01H)").op("OUT (C),A");
}

std::vector<RuntimeLine> integer_print()
{
    RoutineText t;
    t.at("P001", "BIT 7,H")
        .op("JR Z,P002")
        .op(load_char('-'))
        .op("OUT (C),A")
        .op("LD A,H")
        .op("CPL")
        .op("LD H,A")
        .op("LD A,L")
        .op("CPL")
        .op("LD L,A")
        .op("INC HL");
    t.at("P002", "LD B,00H");
    for (const char* power : {"2710H", "03E8H", "0064H", "000AH"})
        t.op(std::string("LD DE,") + power).op("CALL P003");
    t.op("LD A,L").op("LD B,30H").op("ADD A,B").op("OUT (C),A").op("RET");
    // The magnitude may be 32768: the unsigned division step of the Integer division
    // gives its digits where the signed entry would read it as negative.
    t.at("P003", "CALL D004").op("LD A,L").op("CP 00H").op("JR Z,P004").op("LD B,30H");
    t.at("P004", "ADD A,B").op("JR Z,P005").op("OUT (C),A");
    t.at("P005", "EX DE,HL").op("RET");
    return t.take();
}

std::vector<RuntimeLine> boolean_print()
{
    RoutineText t;
    t.at("P101", "BIT 7,A").op("JR Z,P102").op(load_char('1')).op("OUT (C),A").op("JR P103");
    t.at("P102", load_char('0')).op("OUT (C),A");
    t.at("P103", "").op("RET");
    return t.take();
}

std::vector<RuntimeLine> short_print()
{
    RoutineText t;
    t.at("P201", "BIT 7,A")
        .op("JR Z,P202")
        .op("LD B,A")
        .op(load_char('-'))
        .op("OUT (C),A")
        .op("LD A,B")
        .op("CPL")
        .op("INC A");
    t.at("P202", "LD B,00H")
        .op("LD L,64H")
        .op("CALL P203")
        .op("LD L,0AH")
        .op("CALL P203")
        .op("LD B,30H")
        .op("ADD A,B")
        .op("OUT (C),A")
        .op("RET");
    // The magnitude may be 128: the unsigned step of the Short division, as above.
    t.at("P203", "LD H,A")
        .op("LD A,L")
        .op("LD L,H")
        .op("CALL D04")
        .op("CP 00H")
        .op("JR Z,P204")
        .op("LD B,30H");
    t.at("P204", "ADD A,B").op("JR Z,P205").op("OUT (C),A");
    t.at("P205", "LD A,L").op("RET");
    return t.take();
}

std::vector<RuntimeLine> long_print()
{
    RoutineText t;
    t.at("P301", "BIT 7,B").op("JR Z,P302").op(load_char('-')).op("PUSH BC");
    send_to_cell_port(t);
    t.op("POP BC");
    for (char r : {'B', 'C', 'D', 'E'})
        t.op(std::string("LD A,") + r).op("CPL").op(std::string("LD ") + r + ",A");
    t.op("INC E")
        .op("JR NZ,P302")
        .op("INC D")
        .op("JR NZ,P302")
        .op("INC C")
        .op("JR NZ,P302")
        .op("INC B");
    t.at("P302", "");
    for (std::uint32_t power : powers) digit_step(t, power, "P306", "P303");
    t.op("LD A,E").op("LD B,30H").op("ADD A,B");
    send_to_cell_port(t);
    t.op("RET");
    t.at("P303", "LD B,(IX+02H)").op("LD A,E").op("CP 00H").op("JR Z,P304").op("LD B,30H");
    t.at("P304", "ADD A,B").op("LD (IX+02H),B").op("JR Z,P305");
    send_to_cell_port(t);
    t.at("P305", "EXX").op("RET");
    // The magnitude may be 2147483648: the pushed magnitude is divided by the unsigned
    // core of the Long division, which leaves quotient and remainder where the signed
    // entry does.
    t.append(open_two_operands("P306")).op("JP D105");
    return t.take();
}

std::vector<RuntimeLine> single_print()
{
    RoutineText t;
    t.at("P401", "BIT 7,B").op("JR Z,P402").op(load_char('-')).op("PUSH BC");
    send_to_cell_port(t);
    t.op("POP BC").op("RES 7,B");
    // Exponent fields 6BH to 95H print as digits, and so does zero (field 0), as the
    // digit path prints it: "0.000000".
    t.at("P402", "PUSH BC")
        .op("RLC C")
        .op("RL B")
        .op("LD A,B")
        .op("OR A")
        .op("JR Z,P404")
        .op("LD A,6AH")
        .op("SUB B")
        .op("JP P,P403")
        .op("LD A,95H")
        .op("SUB B")
        .op("JP M,P403")
        .op("JR P404");
    t.at("P403", load_char('E'));
    send_to_cell_port(t);
    t.op("POP BC").op("JP P405");
    t.at("P404", "POP BC").op("PUSH BC").op("PUSH DE").op("CALL X001");
    for (std::size_t i = 3; i < powers.size(); ++i) digit_step(t, powers[i], "D101", "P406");
    t.op("LD A,E").op("LD B,30H").op("ADD A,B");
    send_to_cell_port(t);
    // Seven integer digits: the saved magnitude is dropped and the number ends here.
    t.op("LD C,(IX+03H)").op("DEC C").op("JR NZ,P410").op("POP HL").op("POP HL").op("RET");
    t.at("P410", "LD (IX+02H),B").op("LD (IX+03H),C").op(load_char('.'));
    send_to_cell_port(t);
    t.op("POP DE")
        .op("POP BC")
        .op("RES 7,B")
        .op("PUSH BC")
        .op("PUSH DE")
        .op("CALL X001")
        .op("CALL X101")
        .op("CALL S201")
        .op("PUSH BC")
        .op("PUSH DE")
        .op("LD BC,4974H")
        .op("LD DE,2400H")
        .op("CALL M201")
        .op("CALL X001");
    for (std::size_t i = 4; i < powers.size(); ++i) {
        digit_step(t, powers[i], "D101", "P409");
        t.op("JR Z,P405").op("EXX");
    }
    t.op("LD B,(IX+02H)").op("LD A,E").op("ADD A,B");
    send_to_cell_port(t);
    t.op("LD C,(IX+03H)").op("DEC C").op("LD (IX+03H),C");
    t.at("P405", "").op("RET");
    t.at("P406", "LD B,(IX+02H)").op("LD A,E").op("CP 00H").op("JR Z,P407").op("LD B,30H");
    t.at("P407", "ADD A,B").op("LD (IX+02H),B").op("JR Z,P408");
    send_to_cell_port(t);
    t.op("LD C,(IX+03H)").op("DEC C").op("LD (IX+03H),C");
    t.at("P408", "EXX").op("RET");
    t.at("P409", "LD B,(IX+02H)").op("LD A,E").op("ADD A,B");
    send_to_cell_port(t);
    t.op("LD C,(IX+03H)").op("DEC C").op("LD (IX+03H),C").op("RET");
    return t.take();
}

}   // namespace

std::vector<RuntimeRoutine> print_routines()
{
    return {
        {22, "emit_integer_print", "; Integer Print Routine", {"P001"}, {2}, integer_print()},
        {23, "emit_boolean_print", "; Boolean Print Routine", {"P101"}, {}, boolean_print()},
        {24, "emit_short_print", "; Short Print Routine", {"P201"}, {16}, short_print()},
        {25, "emit_long_print", "; Long Print Routine", {"P301"}, {7}, long_print()},
        {26,
         "emit_single_print",
         "; Single Print Routine",
         {"P401"},
         {7, 10, 11, 18, 19},
         single_print()},
    };
}

}   // namespace basic::runtime
