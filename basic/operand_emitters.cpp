/*
 * Emits the Z80 loads and stores that move variables between memory and registers: bytes via A or
 * L, Integers via HL or DE, Longs via DE (low word) and BC (high word). A variable is reached by
 * its distance below comp_var_base: through IX when that distance is small, through an absolute
 * address in HL otherwise. References of at least variable_index_ref stand for array elements with
 * a variable index. Multi-byte values keep their low byte at distance d and each higher byte one
 * step nearer, so INC HL moves from one byte to the next.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "core/hex_text.h"

namespace basic {

namespace {

// Largest distance written as an IX displacement; farther variables are reached through an
// absolute address in HL.
constexpr long max_ix_distance = 126;

using core::asm_hex2;
using core::asm_hex4;

// "(IX-" + asm_hex2(d) + "H)", built in place: the most written operand.
std::string ix(long d)
{
    // Only the low byte of d is used. A letter as the first digit gets a leading '0' so the
    // operand reads as a number: d = A5H gives "(IX-0A5H)", d = 12H gives "(IX-12H)".
    constexpr char digits[] = "0123456789ABCDEF";
    const auto v = static_cast<std::uint32_t>(d);
    const char high = digits[(v >> 4) & 0xF];
    std::string s = "(IX-";
    if (high > '9') s += '0';
    s += high;
    s += digits[v & 0xF];
    s += "H)";
    return s;
}
// Address of the byte at distance d below comp_var_base, as four hex digits with an H suffix.
std::string absolute(const CompilerState& st, long d)
{
    return asm_hex4(st.comp_var_base - d) + "H";
}

// A decoded variable-index reference.
struct Indexed {
    long array;   // distance of element 0
    long index;   // distance of the index variable
    bool short_index;
};

Indexed decode(const CompilerState& st, long ref)
{
    // An indexed reference is array * variable_index_ref + index; both parts are distances.
    Indexed r{ref / variable_index_ref, ref % variable_index_ref, false};
    r.short_index = type_at_offset(st, -r.index) == BasicType::short_;
    return r;
}

// A Short index is zero-extended, not sign-extended. The far path reads it through DE and swaps it
// into HL, so DE is lost.
void index_to_hl(CompilerState& st, const Indexed& x)
{
    if (x.index <= max_ix_distance) {
        emit(st, {"LD L," + ix(x.index), x.short_index ? "LD H,00H" : "LD H," + ix(x.index - 1)});
    } else {
        emit(st, {"LD HL," + absolute(st, x.index), "LD E,(HL)"});
        if (x.short_index) emit(st, {"LD D,00H"});
        else emit(st, {"INC HL", "LD D,(HL)"});
        emit(st, {"EX DE,HL"});
    }
}

// Same as index_to_hl with the index left in DE; HL is lost on both paths.
void index_to_de(CompilerState& st, const Indexed& x)
{
    if (x.index <= max_ix_distance) {
        emit(st, {"LD L," + ix(x.index), x.short_index ? "LD H,00H" : "LD H," + ix(x.index - 1),
                  "EX DE,HL"});
    } else {
        emit(st, {"LD HL," + absolute(st, x.index), "LD E,(HL)"});
        if (x.short_index) emit(st, {"LD D,00H"});
        else emit(st, {"INC HL", "LD D,(HL)"});
    }
}

// Element address in HL, the scaled index having been left in HL.
void element_address(CompilerState& st, const Indexed& x, int shifts)
{
    // shifts 1 scales for two-byte elements and 2 for four-byte ones. Elements lie at rising
    // addresses from element 0, and DE is lost.
    for (int i = 0; i < shifts; ++i) emit(st, {"ADD HL,HL"});
    emit(st, {"EX DE,HL", "LD HL," + absolute(st, x.array), "ADD HL,DE"});
}

// The byte-wide accesses share one shape: ix_form reaches the byte through IX,
// hl_form through HL holding its address.
bool byte_access(CompilerState& st, long ref, const std::string& ix_form,
                 const std::string& hl_form)
{
    // Byte elements need no scaling: element 0's address plus the index.
    if (ref >= variable_index_ref) {
        Indexed x = decode(st, ref);
        index_to_de(st, x);
        emit(st, {"LD HL," + absolute(st, x.array), "ADD HL,DE", hl_form});
    } else if (-ref <= max_ix_distance) {
        emit(st, {ix_form});
    } else {
        emit(st, {"LD HL," + absolute(st, -ref), hl_form});
    }
    return true;
}

// A byte operand, constant or variable, into register reg (A or L).
bool load_byte(CompilerState& st, BasicType type, std::string text, long ref,
               const std::string& reg)
{
    if (type == BasicType::none) {
        if (!parse_short_const(st, text)) return false;
        emit(st, {"LD " + reg + "," + asm_hex2(whole_number(text)) + "H"});
        return true;
    }
    // For a variable, ix(-ref) is the IX form, since ref holds the distance negated.
    return byte_access(st, ref, "LD " + reg + "," + ix(-ref), "LD " + reg + ",(HL)");
}

}   // namespace

bool emit_load_a(CompilerState& st, BasicType type, std::string text, long ref)
{
    return load_byte(st, type, std::move(text), ref, "A");
}

bool emit_load_l(CompilerState& st, BasicType type, std::string text, long ref)
{
    return load_byte(st, type, std::move(text), ref, "L");
}

bool emit_store_a(CompilerState& st, BasicType, long ref)
{
    return byte_access(st, ref, "LD " + ix(-ref) + ",A", "LD (HL),A");
}

bool emit_load_hl(CompilerState& st, BasicType type, std::string text, long ref)
{
    if (type == BasicType::none) {
        if (!parse_integer_const(st, text)) return false;
        emit(st, {"LD HL," + asm_hex4(whole_number(text)) + "H"});
    } else if (ref >= variable_index_ref) {
        Indexed x = decode(st, ref);
        index_to_hl(st, x);
        element_address(st, x, 1);
        // DE is lost in the element read.
        emit(st, {"LD E,(HL)", "INC HL", "LD D,(HL)", "EX DE,HL"});
    } else if (-ref <= max_ix_distance) {
        emit(st, {"LD L," + ix(-ref), "LD H," + ix(-ref - 1)});
    } else {
        emit(st, {"LD HL," + absolute(st, -ref), "LD E,(HL)", "INC HL", "LD D,(HL)", "EX DE,HL"});
    }
    return true;
}

bool emit_load_de(CompilerState& st, BasicType type, std::string text, long ref)
{
    if (type == BasicType::none) {
        if (!parse_integer_const(st, text)) return false;
        emit(st, {"LD DE," + asm_hex4(whole_number(text)) + "H"});
    } else if (ref >= variable_index_ref) {
        Indexed x = decode(st, ref);
        // HL is saved in BC across the address computation and restored, so BC is lost.
        emit(st, {"LD B,H", "LD C,L"});
        index_to_hl(st, x);
        element_address(st, x, 1);
        emit(st, {"LD E,(HL)", "INC HL", "LD D,(HL)", "LD H,B", "LD L,C"});
    } else if (-ref <= max_ix_distance) {
        emit(st, {"LD E," + ix(-ref), "LD D," + ix(-ref - 1)});
    } else {
        // The far path needs HL for the address, so HL is kept in BC here too.
        emit(st, {"LD B,H", "LD C,L", "LD HL," + absolute(st, -ref), "LD E,(HL)", "INC HL",
                  "LD D,(HL)", "LD H,B", "LD L,C"});
    }
    return true;
}

bool emit_store_hl(CompilerState& st, BasicType, long ref)
{
    if (ref >= variable_index_ref) {
        Indexed x = decode(st, ref);
        // The value moves through BC into DE once HL and DE are free again.
        emit(st, {"LD B,H", "LD C,L"});
        index_to_hl(st, x);
        element_address(st, x, 1);
        emit(st, {"LD D,B", "LD E,C", "LD (HL),E", "INC HL", "LD (HL),D"});
    } else if (-ref <= max_ix_distance) {
        emit(st, {"LD " + ix(-ref) + ",L", "LD " + ix(-ref - 1) + ",H"});
    } else {
        // EX DE,HL frees HL for the address, so the value is written from DE.
        emit(st, {"EX DE,HL", "LD HL," + absolute(st, -ref), "LD (HL),E", "INC HL", "LD (HL),D"});
    }
    return true;
}

bool emit_load_long(CompilerState& st, BasicType type, std::string text, long ref)
{
    if (type == BasicType::none) {
        if (!parse_long_const(st, text)) return false;
        // Splits the value into its high and low 16-bit halves: 70000 gives hi = 1 and low 70000 -
        // 65536 = 4464, so BC = 0001H and DE = 1170H.
        const long long v = whole_number(text);
        const long long hi = v / 65536;
        emit(st, {"LD BC," + asm_hex4(hi) + "H", "LD DE," + asm_hex4(v - hi * 65536) + "H"});
    } else if (ref >= variable_index_ref) {
        Indexed x = decode(st, ref);
        index_to_hl(st, x);
        element_address(st, x, 2);
        emit(st,
             {"LD E,(HL)", "INC HL", "LD D,(HL)", "INC HL", "LD C,(HL)", "INC HL", "LD B,(HL)"});
    } else if (-ref <= max_ix_distance) {
        const long d = -ref;
        emit(st, {"LD E," + ix(d), "LD D," + ix(d - 1), "LD C," + ix(d - 2), "LD B," + ix(d - 3)});
    } else {
        emit(st, {"LD HL," + absolute(st, -ref), "LD E,(HL)", "INC HL", "LD D,(HL)", "INC HL",
                  "LD C,(HL)", "INC HL", "LD B,(HL)"});
    }
    return true;
}

bool emit_store_long(CompilerState& st, BasicType, long ref)
{
    if (ref >= variable_index_ref) {
        Indexed x = decode(st, ref);
        // DE, the low word, is pushed because computing the element address uses DE; BC, the high
        // word, is never touched on the way.
        emit(st, {"PUSH DE"});
        index_to_hl(st, x);
        element_address(st, x, 2);
        emit(st, {"POP DE", "LD (HL),E", "INC HL", "LD (HL),D", "INC HL", "LD (HL),C", "INC HL",
                  "LD (HL),B"});
    } else if (-ref <= max_ix_distance) {
        const long d = -ref;
        emit(st, {"LD " + ix(d) + ",E", "LD " + ix(d - 1) + ",D", "LD " + ix(d - 2) + ",C",
                  "LD " + ix(d - 3) + ",B"});
    } else {
        emit(st, {"LD HL," + absolute(st, -ref), "LD (HL),E", "INC HL", "LD (HL),D", "INC HL",
                  "LD (HL),C", "INC HL", "LD (HL),B"});
    }
    return true;
}

}   // namespace basic
