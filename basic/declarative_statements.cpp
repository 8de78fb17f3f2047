/*
 * Handles declarative statements and inline assembler lines. It reads include files, declares
 * variables and writes their address comments, and zero-fills them. It also records constants,
 * sets the RAMEND parameter and compiles "ASM:" lines. Variables take space downward from a base:
 * comp_var_bytes grows with each declaration, the variable's offset is its negative, and its
 * address is comp_var_base plus that offset. define_parameter sets comp_var_base, so RAMEND must
 * be defined before any declared address or ASM line reference is emitted with the right value.
 * compile_asm_line puts hexadecimal addresses and constant values in place of BASIC names in the
 * line.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "core/hex_text.h"

namespace basic {

namespace {

using core::asm_hex2;
using core::asm_hex4;

bool include_file(CompilerState& st, std::string arguments, bool assembler)
{
    while (!arguments.empty()) {
        const std::string arg = next_argument(arguments);
        // Each argument must be a quoted name of at least one character, e.g. "lib.bas" with its
        // quotes.
        if (arg.size() < 3 || arg.front() != '"' || arg.back() != '"')
            return compile_error(st, "Incorrect argument: '" + arg + "'.");
        // The name between the quotes is resolved against the path of the last file read.
        const std::string name =
            include_path(st.options.last_path, std::string_view(arg).substr(1, arg.size() - 2));
        // The extension is compared in lower case, so ".BAS" and ".bas" both pass.
        const std::string ext = name.size() >= 4 ? to_lower(name.substr(name.size() - 4)) : "";
        if (ext != (assembler ? ".asm" : ".bas"))
            return compile_error(st, assembler ? "Include file must have .ASM extension."
                                               : "Include file must have .BAS extension.");
        // A file that is missing or no regular file is not found by the reader.
        if (!(assembler ? read_include_asm(st, name) : read_include_bas(st, name))) return false;
    }
    return true;
}

// Words of the Z80's own language: a BASIC name spelled like one of them is
// never replaced in an ASM: line, so OUT (C),A keeps its register whatever the
// program's variables are called.
const std::set<std::string>& z80_words()
{
    // Held in upper case; is_z80_word upper-cases the name before looking it up.
    static const std::set<std::string> words = {
        "A",    "B",    "C",    "D",    "E",    "H",    "L",    "I",    "R",    "F",    "AF",
        "BC",   "DE",   "HL",   "SP",   "PC",   "IX",   "IY",   "IXH",  "IXL",  "IYH",  "IYL",
        "XH",   "XL",   "YH",   "YL",   "HX",   "LX",   "HY",   "LY",   "NZ",   "Z",    "NC",
        "PO",   "PE",   "P",    "M",    "ADC",  "ADD",  "AND",  "BIT",  "CALL", "CCF",  "CP",
        "CPD",  "CPDR", "CPI",  "CPIR", "CPL",  "DAA",  "DEC",  "DI",   "DJNZ", "EI",   "EX",
        "EXX",  "HALT", "IM",   "IN",   "INC",  "IND",  "INDR", "INI",  "INIR", "JP",   "JR",
        "LD",   "LDD",  "LDDR", "LDI",  "LDIR", "NEG",  "NOP",  "OR",   "OTDR", "OTIR", "OUT",
        "OUTD", "OUTI", "POP",  "PUSH", "RES",  "RET",  "RETI", "RETN", "RL",   "RLA",  "RLC",
        "RLCA", "RLD",  "RR",   "RRA",  "RRC",  "RRCA", "RRD",  "RST",  "SBC",  "SCF",  "SET",
        "SLA",  "SLL",  "SL1",  "SRA",  "SRL",  "SUB",  "XOR"};
    return words;
}

bool is_z80_word(const std::string& name)
{
    return z80_words().count(to_upper(name)) != 0;
}

// Replaces the first whole-word occurrence of name (any case) by value; false
// when the name does not stand as a word in the line.
bool replace_word(std::string& text, std::string& copy, const std::string& name,
                  const std::function<std::optional<std::string>()>& value)
{
    // The copy has separators turned into blanks, and the search pads the name with blanks, so
    // only a whole word matches: "cnt" does not match inside "cnt2".
    std::size_t p = find_ignore_case(copy, " " + name + " ");
    if (p == std::string::npos) return false;
    // The replacement value is computed only once a match exists, and a missing value leaves the
    // line as it is.
    std::optional<std::string> v = value();
    if (!v) return false;
    // Text and copy have the same layout up to the copy's trailing blank, so the match at p+1 in
    // the copy points at the same word in the text.
    std::size_t at = find_ignore_case(text, name, p + 1);
    if (at == std::string::npos) return false;
    text.replace(at, name.size(), *v);
    // The copy is rebuilt because the replacement changed the line's length.
    copy = normalize_asm_line(text);
    return true;
}

// Upper-cases only the mnemonic and leaves the operands' case as written.
std::string upper_first_word(const std::string& text)
{
    std::size_t blank = text.find(' ');
    if (blank == std::string::npos) return to_upper(text);
    return to_upper(text.substr(0, blank)) + text.substr(blank);
}

}   // namespace

bool include_bas(CompilerState& st, std::string arguments)
{
    return include_file(st, std::move(arguments), false);
}

bool include_asm(CompilerState& st, std::string arguments)
{
    return include_file(st, std::move(arguments), true);
}

void clear_variables(CompilerState& st)
{
    st.comp_vars.clear();
    st.comp_var_index.clear();
    st.comp_var_indexed = 0;
    // Use counts survive the second pass, so the first pass's counts can still be read.
    if (!st.comp_second_pass) st.comp_var_use_counts.clear();
    st.comp_var_first_new = st.comp_var_last_new = 0;
}

bool declare_variable(CompilerState& st, const std::string& name, BasicType type,
                      const std::string& scope)
{
    std::string plain = name;
    std::string count_text;
    long count = 0;
    // A name with either parenthesis is treated as an array, and any malformed one is refused
    // below.
    const bool array = name.find('(') != std::string::npos || name.find(')') != std::string::npos;
    const std::string refusal = std::string(crlf) + "'" + name + "'";
    if (array) {
        const std::size_t open = name.find('(');
        if (name.back() != ')' || open == std::string::npos)
            return compile_error(st, "Incorrect array declaration." + refusal);
        plain = name.substr(0, open);
        count_text = name.substr(open + 1, name.size() - open - 2);
        const double value = leading_value(count_text);
        // Values of 1e9 or more become 0, so the count < 1 check refuses them.
        count = value >= 1e9 ? 0 : static_cast<long>(value);
        const bool free = check_name_free(st, plain);
        const bool well_formed = check_name_syntax(st, plain);
        // The count text must read back exactly as the whole count, so "5.5", whose count is 5, is
        // refused.
        if (!free || !well_formed || count < 1 || count_text != decimal(count))
            return compile_error(st, "Incorrect array declaration." + refusal);
    } else {
        const bool free = check_name_free(st, plain);
        if (!free || !check_name_syntax(st, plain))
            return compile_error(st, "Incorrect variable name." + refusal);
    }
    Variable v;
    // An empty scope argument means the scope being compiled.
    v.scope = scope.empty() ? st.comp_scope : scope;
    v.name = plain;
    v.length = count;
    v.type = type;
    // e.g. with 10 bytes already taken, an array of 3 elements of a 2-byte type makes 16 bytes,
    // and its offset is -16.
    st.comp_var_bytes += (array ? count : 1) * type_size(type);
    v.offset = -st.comp_var_bytes;
    st.comp_vars.push_back(v);
    // Use counts are appended only on the first pass, so on the second pass they keep the first
    // pass's values.
    if (!st.comp_second_pass) st.comp_var_use_counts.push_back(0);

    std::string comment = ";       The address of '" + plain + "' ";
    if (array) comment += "(array " + count_text + ") ";
    comment += "(" + to_lower(type_word(type)) + ") (" + v.scope + ") is "
               + core::hex4_0x(st.comp_var_base + v.offset) + " (IX" + decimal(v.offset) + ")";
    add_var_comment(st, comment);
    add_user_variable_row(st);
    return true;
}

void init_declared_variable(CompilerState& st, const std::string& name, BasicType type)
{
    const int size = type_size(type);
    std::string operand = name;
    long bytes = size;
    if (name.find('(') != std::string::npos || name.find(')') != std::string::npos) {
        const std::size_t open = name.find('(');
        if (name.back() != ')' || open == std::string::npos) return;
        // The whole array from element 0: its declared count would name the
        // element just past its end.
        operand = name.substr(0, open);
        // The byte count is the declared element count times the element size.
        bytes = static_cast<long>(leading_value(name.substr(open + 1))) * size;
    }
    const BasicType declared = variable_type(st, operand);
    const long ref = variable_ref(st, operand);
    // Only a declared variable with a negative IX offset and at least one byte is filled.
    if (declared == BasicType::none || ref >= 0 || bytes < 1) return;
    emit_zero_fill(st, ref, bytes);
}

void emit_zero_fill(CompilerState& st, long offset, long bytes)
{
    // Zero-filling is an option; when it is off no code is emitted.
    if (!st.options.opt_init_variables) return;
    emit_instruction(st, "LD A,00H");
    // Scalars of 1, 2 or 4 bytes close to IX are stored byte by byte through IX displacements,
    // e.g. offset -8 with 4 bytes gives IX-08H, IX-07H, IX-06H and IX-05H; anything else goes
    // through HL at the absolute address.
    if (offset >= -126 && (bytes == 1 || bytes == 2 || bytes == 4)) {
        for (long i = 0; i < bytes; ++i)
            emit_instruction(st, "LD (IX-" + asm_hex2(-offset - i) + "H),A");
        return;
    }
    emit_instruction(st, "LD HL," + asm_hex4(st.comp_var_base + offset) + "H");
    emit_instruction(st, "LD (HL),A");
    for (long i = 1; i < bytes; ++i) {
        emit_instruction(st, "INC HL");
        emit_instruction(st, "LD (HL),A");
    }
}

bool declare_constant(CompilerState& st, const std::string& name, std::string value)
{
    const bool free = check_name_free(st, name);
    if (!free || !check_name_syntax(st, name)) return compile_error(st, "Incorrect constant name.");
    bool is_text = false;
    // A value that resolves to a text literal is a text constant, and any other must parse as a
    // numeric constant, which may rewrite value.
    if (resolve_literal(st, value) != 0) {
        is_text = true;
    } else if (!parse_single_const_decl(st, value)) {
        return false;
    }
    st.comp_consts.push_back({name, value, st.comp_scope, is_text});
    emit_line(st, ";       The value of '" + name + "' (" + st.comp_scope + ") is "
                      + (is_text ? "\"" + value + "\"" : value));
    return true;
}

bool define_parameter(CompilerState& st, const std::string& name, std::string value)
{
    // The value must be a constant expression, not a variable.
    if (variable_type(st, value) != BasicType::none)
        return compile_error(st, "Constant argument expected here: '" + value + "'.");
    if (!parse_long_const(st, value)) return false;
    if (name != "RAMEND") return compile_error(st, "Unrecognized parameter.");
    const double v = leading_value(value);
    // e.g. RAMEND 65535 passes and sets comp_var_base to 65280, while 1000 is refused.
    if (v < 1023 || v > 65535)
        return compile_error(st, "Invalid value of parameter [1023-65535 allowed range].");
    // IX is loaded once with the last value, so code compiled under another
    // value would address its variables wrongly.
    if (st.comp_ramend_defined != 0 && st.comp_ramend_defined != static_cast<long>(v))
        return compile_error(st, "RAMEND is already defined with another value.");
    st.comp_ramend_defined = static_cast<long>(v);
    st.comp_var_base = static_cast<long>(v) - 255;
    emit_line(st, ";       The value of '" + name + "' is " + decimal(static_cast<long long>(v)));
    return true;
}

std::string normalize_asm_line(const std::string& text)
{
    // Tabs, commas, signs and parentheses become blanks and a blank is appended, so each word is
    // bounded by blanks on its right.
    std::string copy = text + " ";
    for (char& c : copy)
        if (c == '\t' || c == ',' || c == '+' || c == '-' || c == '(' || c == ')') c = ' ';
    return copy;
}

bool compile_asm_line(CompilerState& st, const std::string& line)
{
    // Literals are restored before the 4-character "ASM:" prefix is dropped.
    std::string text = restore_literals(st, line);
    text = text.size() > 4 ? text.substr(4) : std::string();
    std::string copy = normalize_asm_line(text);
    // Only the range comp_var_first_new to comp_var_last_new is searched, and a first index of 0
    // skips the loop.
    for (long i = st.comp_var_first_new; i >= 1 && i <= st.comp_var_last_new; ++i) {
        const std::string name = st.var(i).name;
        // A name spelled like a register or mnemonic is never replaced.
        if (is_z80_word(name)) continue;
        // Each name replaces at most its first whole-word occurrence in the line.
        replace_word(text, copy, name, [&]() -> std::optional<std::string> {
            long v = find_variable(st, name);
            if (v == 0) return std::nullopt;
            return asm_hex4(st.comp_var_base + st.var(v).offset) + "H";
        });
    }
    for (std::size_t i = 0; i < st.comp_consts.size(); ++i) {
        const std::string name = st.comp_consts[i].name;
        if (is_z80_word(name)) continue;
        replace_word(text, copy, name, [&]() -> std::optional<std::string> {
            long c = find_constant(st, name);
            if (c == 0) return std::nullopt;
            const std::string& value = st.comp_consts[static_cast<std::size_t>(c - 1)].value;
            // A constant's value is rounded half to even and written as four hex digits with an H
            // suffix.
            return asm_hex4(round_half_even(leading_value(value))) + "H";
        });
    }
    if (text.empty()) return true;
    // A leading blank means an instruction without a label.
    if (text[0] == ' ') {
        emit_instruction(st, upper_first_word(trim(text)));
        return true;
    }
    const std::size_t blank = text.find(' ');
    // A single word is a label line, with any trailing colon dropped.
    if (blank == std::string::npos) {
        std::string label = text;
        if (label.back() == ':') label.pop_back();
        emit_label_line(st, label, "");
        return true;
    }
    std::string label = trim(text.substr(0, blank));
    if (!label.empty() && label.back() == ':') label.pop_back();
    const std::string instruction = trim(text.substr(blank));
    // A label followed only by blanks is refused.
    if (instruction.empty()) return compile_error(st, "Syntax error.");
    emit_label_line(st, label, upper_first_word(instruction));
    return true;
}

}   // namespace basic
