/*
 * Compiles Peek, Poke, Get, Put and the bit statements SetBit, ResetBit, TestBit and MakeBit into
 * assembler lines. Each statement splits its argument texts into Operand records (type and storage
 * reference), checks the types, then emits code through the operand emitters. Values that may be
 * Short, Integer or Long are brought down to one byte in A, and a byte read is widened back to the
 * target's size by store_byte. Addresses are brought to a 16-bit register pair, and a Short
 * address is sign-extended first.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "core/hex_text.h"

namespace basic {

namespace {

// An argument's text with its variable type, and its reference, which is 0 for a constant (type
// none).
struct Operand {
    std::string text;
    BasicType type;
    long ref;
};

// Looks the reference up only for variables; a constant keeps ref 0.
Operand operand(CompilerState& st, const std::string& text)
{
    const BasicType type = variable_type(st, text);
    return {text, type, type == BasicType::none ? 0 : variable_ref(st, text)};
}

// The text between a prefix such as "Peek(" and the last character.
std::string inner(const std::string& word, std::size_t prefix)
{
    // For "Peek(x)" with prefix 5 this gives "x"; a word no longer than the prefix plus one
    // character gives an empty string.
    return word.size() > prefix + 1 ? word.substr(prefix, word.size() - prefix - 1) : "";
}

// Drops the closing character of an argument word; an empty word stays empty.
std::string without_last(const std::string& word)
{
    return word.empty() ? word : word.substr(0, word.size() - 1);
}

bool refuse_argument(CompilerState& st, const std::string& text)
{
    return compile_error(st, "Incorrect argument: '" + text + "'.");
}

// Parses text as an Integer or Short constant, then checks its whole value is within low..high; a
// parse failure has already shown its error, and an out-of-range value shows message.
bool byte_number(CompilerState& st, std::string text, long low, long high, const char* message,
                 bool integer, long& value)
{
    if (!(integer ? parse_integer_const(st, text) : parse_short_const(st, text))) return false;
    value = whole_number(text);
    if (value < low || value > high) return compile_error(st, message);
    return true;
}

// Bit numbers 0..7 are parsed as Short constants.
bool bit_number(CompilerState& st, const std::string& text, long& bit)
{
    return byte_number(st, text, 0, 7, "Incorrect bit number.", false, bit);
}

// Short, Integer or Long variable, or a constant (type none) where allowed.
bool is_address_type(BasicType type, bool constant_allowed)
{
    return type == BasicType::short_ || type == BasicType::integer || type == BasicType::long_
           || (constant_allowed && type == BasicType::none);
}

// The zero-extended byte in A stored into a Short, Integer or Long operand.
void store_byte(CompilerState& st, const Operand& target)
{
    // Short: the byte is stored as it is.
    if (target.type == BasicType::short_) {
        emit_store_a(st, target.type, target.ref);
    } else if (target.type == BasicType::integer) {
        // Integer: HL = 00:A.
        emit_instruction(st, "LD L,A");
        emit_instruction(st, "LD H,00H");
        emit_store_hl(st, target.type, target.ref);
    } else {
        // Long: a Long is held with its low word in DE and its high word in BC, so E = A and D, C
        // and B are all zero.
        emit_instruction(st, "LD E,A");
        emit_instruction(st, "LD D,00H");
        emit_instruction(st, "LD C,D");
        emit_instruction(st, "LD B,D");
        emit_store_long(st, target.type, target.ref);
    }
}

// RLCA puts bit 7 of A into carry, and SBC A,A then gives 00H or FFH: A = 80H yields DE = FF80H,
// and A = 7FH yields 007FH.
void sign_extend_a_to_de(CompilerState& st)
{
    for (const char* i : {"LD E,A", "RLCA", "SBC A,A", "LD D,A"}) emit_instruction(st, i);
}

// SetBit and ResetBit: the bit number must be a constant 0..7, and the variable a Short whose byte
// is read into A, changed with the given opcode and stored back.
bool change_bit(CompilerState& st, const std::string& variable_word, const std::string& bit_text,
                const char* statement, const char* op)
{
    long bit = 0;
    if (!bit_number(st, bit_text, bit)) return false;
    const Operand v = operand(st, without_last(variable_word));
    if (v.type != BasicType::short_)
        return compile_error(st, std::string("The first argument of ") + statement
                                     + " statement must be short data type variable.");
    emit_load_a(st, v.type, v.text, v.ref);
    emit_instruction(st, std::string(op) + " " + decimal(bit) + ",A");
    emit_store_a(st, v.type, v.ref);
    return true;
}

}   // namespace

// Ports 0..255 are parsed as Integer constants.
bool port_number(CompilerState& st, const std::string& text, long& port)
{
    return byte_number(st, text, 0, 255, "Incorrect port number.", true, port);
}

// The address ends up in DE whatever its type: a constant or Integer through HL, a Short by sign
// extension, and a Long as the low word its load puts in DE, with the high word in BC left unused.
bool compile_peek(CompilerState& st, const std::string& target_text, const std::string& peek)
{
    const Operand target = operand(st, target_text);
    if (!is_address_type(target.type, false)) return refuse_argument(st, target_text);
    const Operand address = operand(st, inner(peek, 5));
    // Unlike the target, the address may be a constant.
    if (!is_address_type(address.type, true)) return refuse_argument(st, address.text);
    if (address.type == BasicType::none || address.type == BasicType::integer) {
        if (!emit_load_hl(st, address.type, address.text, address.ref)) return false;
        emit_instruction(st, "EX DE,HL");
    } else if (address.type == BasicType::short_) {
        emit_load_a(st, address.type, address.text, address.ref);
        sign_extend_a_to_de(st);
    } else {
        emit_load_long(st, address.type, address.text, address.ref);
    }
    emit_instruction(st, "LD A,(DE)");
    store_byte(st, target);
    return true;
}

// The address is computed first and parked on the stack, because loading the value may overwrite
// HL, DE and BC. POP DE then brings it back for the store.
bool compile_poke(CompilerState& st, const std::string& address_word, const std::string& value_text)
{
    const Operand address = operand(st, without_last(address_word));
    const Operand value = operand(st, value_text);
    if (!is_address_type(address.type, true)) return refuse_argument(st, address.text);
    if (!is_address_type(value.type, true)) return refuse_argument(st, value.text);
    if (address.type == BasicType::none || address.type == BasicType::integer) {
        if (!emit_load_hl(st, address.type, address.text, address.ref)) return false;
        emit_instruction(st, "PUSH HL");
    } else if (address.type == BasicType::short_) {
        emit_load_a(st, address.type, address.text, address.ref);
        sign_extend_a_to_de(st);
        emit_instruction(st, "PUSH DE");
    } else {
        emit_load_long(st, address.type, address.text, address.ref);
        emit_instruction(st, "PUSH DE");
    }
    // Only the low byte of the value is written: L of an Integer or a constant, E of a Long.
    if (value.type == BasicType::none || value.type == BasicType::integer) {
        if (!emit_load_hl(st, value.type, value.text, value.ref)) return false;
        emit_instruction(st, "LD A,L");
    } else if (value.type == BasicType::short_) {
        emit_load_a(st, value.type, value.text, value.ref);
    } else {
        emit_load_long(st, value.type, value.text, value.ref);
        emit_instruction(st, "LD A,E");
    }
    emit_instruction(st, "POP DE");
    emit_instruction(st, "LD (DE),A");
    return true;
}

// The port must be a constant; the IN is emitted before the target is checked, and the byte read
// is widened to the target's size.
bool compile_get(CompilerState& st, const std::string& target_text, const std::string& get)
{
    long port = 0;
    if (!port_number(st, inner(get, 4), port)) return false;
    emit_instruction(st, "IN A,(" + core::asm_hex2(port) + "H)");
    const Operand target = operand(st, target_text);
    if (target.type == BasicType::boolean)
        return compile_error(st, "Boolean data type is not allowed in this statement.");
    if (target.type == BasicType::single)
        return compile_error(st, "Single data type is not allowed in this statement.");
    if (target.type == BasicType::none) return refuse_argument(st, target_text);
    store_byte(st, target);
    return true;
}

// Put writes the low byte of the value to a constant port: L of an Integer, E of a Long, or a
// Short or Short-parsed constant loaded straight into A.
bool compile_put(CompilerState& st, const std::string& port_word, const std::string& value_text)
{
    long port = 0;
    if (!port_number(st, without_last(port_word), port)) return false;
    const Operand value = operand(st, value_text);
    if (value.type == BasicType::boolean)
        return compile_error(st, "Boolean data type is not allowed in this statement.");
    if (value.type == BasicType::single)
        return compile_error(st, "Single data type is not allowed in this statement.");
    if (value.type == BasicType::integer) {
        emit_load_hl(st, value.type, value.text, value.ref);
        emit_instruction(st, "LD A,L");
    } else if (value.type == BasicType::long_) {
        emit_load_long(st, value.type, value.text, value.ref);
        emit_instruction(st, "LD A,E");
    } else if (!emit_load_a(st, value.type, value.text, value.ref)) {
        return false;
    }
    emit_instruction(st, "OUT (" + core::asm_hex2(port) + "H),A");
    return true;
}

bool compile_setbit(CompilerState& st, const std::string& variable, const std::string& bit)
{
    return change_bit(st, variable, bit, "SetBit", "SET");
}

bool compile_resetbit(CompilerState& st, const std::string& variable, const std::string& bit)
{
    return change_bit(st, variable, bit, "ResetBit", "RES");
}

// bit_word has its first eight characters and its last one removed to leave the bit number. The
// result is A = FFH when the bit is set and 00H when it is clear, stored into a Boolean target.
bool compile_testbit(CompilerState& st, const std::string& target_text, const std::string& bit_word,
                     const std::string& variable_word)
{
    long bit = 0;
    if (!bit_number(st, without_last(bit_word.substr(8)), bit)) return false;
    const Operand v = operand(st, without_last(variable_word));
    if (v.type != BasicType::short_)
        return compile_error(st, "The argument of TestBit function must be short data type.");
    emit_load_a(st, v.type, v.text, v.ref);
    emit_instruction(st, "BIT " + decimal(bit) + ",A");
    const std::string la = new_label(st);
    const std::string lb = new_label(st);
    // Z means the bit is clear; XOR A then CPL makes FFH for a set bit.
    emit_instruction(st, "JR Z," + la);
    emit_instruction(st, "XOR A");
    emit_instruction(st, "CPL");
    emit_instruction(st, "JR " + lb);
    emit_label_line(st, la, "XOR A");
    emit_label_line(st, lb, "");
    const Operand target = operand(st, target_text);
    // The target is checked only after its code is emitted; a failure still ends the statement.
    if (target.type != BasicType::boolean)
        return compile_error(st, "The result of TestBit function must be boolean data type.");
    emit_store_a(st, target.type, target.ref);
    return true;
}

// Copies a Boolean into one bit of a Short variable in place: A holds the target's current value,
// the flag's lowest bit chooses SET or RES of bit n, and A is stored back into the target.
bool compile_makebit(CompilerState& st, const std::string& target_text, const std::string& bit_word,
                     const std::string& flag_word)
{
    long bit = 0;
    if (!bit_number(st, without_last(bit_word.substr(8)), bit)) return false;
    const Operand target = operand(st, target_text);
    if (target.type != BasicType::short_)
        return compile_error(st, "The result of MakeBit function must be short data type.");
    emit_load_a(st, target.type, target.text, target.ref);
    Operand flag = operand(st, without_last(flag_word));
    if (flag.type != BasicType::boolean && flag.type != BasicType::none)
        return compile_error(st, "The argument of MakeBit function must be boolean data type.");
    // A constant flag must pass the Boolean constant parser before emit_load_l treats it as a
    // Short constant.
    if (flag.type == BasicType::none && !parse_boolean_const(st, flag.text)) return false;
    if (!emit_load_l(st, flag.type, flag.text, flag.ref)) return false;
    emit_instruction(st, "BIT 0,L");
    const std::string la = new_label(st);
    const std::string lb = new_label(st);
    emit_instruction(st, "JR Z," + la);
    emit_instruction(st, "SET " + decimal(bit) + ",A");
    emit_instruction(st, "JR " + lb);
    emit_label_line(st, la, "RES " + decimal(bit) + ",A");
    emit_label_line(st, lb, "");
    emit_store_a(st, target.type, target.ref);
    return true;
}

}   // namespace basic
