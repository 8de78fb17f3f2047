/*
 * Compiles a print statement to a numbered output port. A literal item is written inline, one
 * character at a time. Every other item goes through emit_print_value, which loads the value and
 * calls a run-time print routine chosen by its type. compile_print parses the port and splits the
 * items, then hands emit_print_value the parsed port.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "core/hex_text.h"

namespace basic {

namespace {

std::string hex2(long v)
{
    // Adds the H suffix that the emitted assembler lines use for hex numbers.
    return core::asm_hex2(v) + "H";
}

}   // namespace

bool compile_print(CompilerState& st, const std::string& port_token, const std::string& items)
{
    long port = 0;
    // The port token's last character is not part of the number, so it is cut off before parsing,
    // and a port that fails to parse aborts the statement.
    if (!port_number(st, port_token.substr(0, port_token.size() - 1), port)) return false;
    std::string list = items;
    while (!list.empty()) {
        const std::string item = trim(next_argument(list));
        std::string value;
        if (!compile_expression(st, item, value, BasicType::none)) return false;
        std::string text = value;
        // When resolve_literal reports a literal, text holds its characters and each one gets its
        // own LD and OUT pair, so no run-time routine is needed. An empty literal emits nothing.
        if (resolve_literal(st, text) != 0) {
            for (char c : text)
                emit(st,
                     {"LD A," + hex2(static_cast<unsigned char>(c)), "OUT (" + hex2(port) + "),A"});
            continue;
        }
        if (!emit_print_value(st, port, value)) return false;
    }
    return true;
}

bool emit_print_value(CompilerState& st, long port, const std::string& operand)
{
    const auto [type, ref] = variable_type_ref(st, operand);
    if (type == BasicType::none) return compile_error(st, "Incorrect argument: '" + operand + "'.");
    // Routine flags indexed by type_number; entry 0 is never reached because none was rejected
    // above. use_routine is called before the CALL that needs the routine, and its failure aborts
    // the item.
    static const int flags[] = {0, 23, 24, 22, 25, 26};
    if (!use_routine(st, flags[type_number(type)])) return false;
    emit(st, {"LD BC," + core::asm_hex4(port) + "H"});
    switch (type) {
    case BasicType::boolean:
    case BasicType::short_:
        if (!emit_load_a(st, type, operand, ref)) return false;
        emit(st, {type == BasicType::boolean ? "CALL P101" : "CALL P201"});
        return true;
    case BasicType::integer:
        if (!emit_load_hl(st, type, operand, ref)) return false;
        emit(st, {"CALL P001"});
        return true;
    default:
        emit(st, {"LD (IX+01H),C", "LD (IX+02H),B"});
        if (type == BasicType::single) emit(st, {"LD C,07H", "LD (IX+03H),C"});
        if (!emit_load_long(st, type, operand, ref)) return false;
        emit(st, {type == BasicType::long_ ? "CALL P301" : "CALL P401"});
        // With the default memory map the port cell is the high byte of the
        // error word, which no real error sets: cleared, the word shows only
        // the errors of the library.
        emit(st, {"LD (IX+01H),00H"});
        return true;
    }
}

}   // namespace basic
