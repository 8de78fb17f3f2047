/*
 * Builds the Z80 instruction pattern table once, from encoding rules. Each add_* function loops
 * over the register, condition and index tables and computes opcode bytes as a base plus multiples
 * of a register or condition code, appending entries through a shared Builder. build_table runs
 * them in a fixed order, and add_undocumented must come last because it clears Builder::documented
 * for every later entry. A function-local static Lookup owns the table and a hash map whose
 * string_view keys point into the table's own key strings. pattern_table and find_pattern both go
 * through lookup(), so the first call to either builds both.
 */
#include "asm/pattern_table.h"

#include <initializer_list>
#include <string>
#include <unordered_map>

namespace assembler {
namespace {

// code is the bit field multiplied into the opcode: times 8 for registers and conditions, times 16
// for register pairs.
struct Reg {
    const char* name;
    int code;
};

// Register numbers of the encodings; (HL) is 6 and has its own keys.
constexpr Reg regs[] = {{"B", 0}, {"C", 1}, {"D", 2}, {"E", 3}, {"H", 4}, {"L", 5}, {"A", 7}};
// With an index prefix, codes 4 and 5 name the index halves, so H and L cannot pair with them.
constexpr Reg regs_no_hl[] = {{"B", 0}, {"C", 1}, {"D", 2}, {"E", 3}, {"A", 7}};
// JR takes only the first four of these, by position.
constexpr Reg conditions[] = {{"NZ", 0}, {"Z", 1},  {"NC", 2}, {"C", 3},
                              {"PO", 4}, {"PE", 5}, {"P", 6},  {"M", 7}};

struct Index {
    const char* name;   // "IX"
    const char* high;   // "IXh"
    const char* low;    // "IXl"
    // Written as the first byte of every indexed encoding.
    std::uint8_t prefix;
};

constexpr Index indexes[] = {{"IX", "IXh", "IXl", 0xDD}, {"IY", "IYh", "IYl", 0xFD}};

// Makes a literal byte; the cast keeps the low 8 bits, e.g. fx(0x40 + 8 * 7 + 7) is 0x7F.
ByteField fx(int v)
{
    return {Field::fixed, static_cast<std::uint8_t>(v)};
}
// The kind alone says which operand fills the byte; value stays 0.
constexpr ByteField f_n{Field::n, 0};
constexpr ByteField f_m{Field::m, 0};
constexpr ByteField f_d{Field::d, 0};
constexpr ByteField f_e{Field::e, 0};
constexpr ByteField f_rst{Field::rst, 0};
constexpr ByteField f_wlo{Field::word_lo, 0};
constexpr ByteField f_whi{Field::word_hi, 0};
constexpr ByteField f_alo{Field::addr_lo, 0};
constexpr ByteField f_ahi{Field::addr_hi, 0};

class Builder {
public:
    std::vector<PatternEntry> entries;
    // Copied into each entry as it is added, so it applies to every add after it is changed.
    bool documented = true;

    void add(std::string key, std::initializer_list<ByteField> fields)
    {
        PatternEntry e;
        e.key = std::move(key);
        e.documented = documented;
        // size counts the fields copied; every call in this file passes one to four, within the
        // array's four slots.
        for (const ByteField& f : fields) e.fields[e.size++] = f;
        entries.push_back(std::move(e));
    }
};

// Starts a std::string so that the + chains append the const char* parts instead of adding
// pointers.
std::string s(const char* a)
{
    return a;
}

void add_loads(Builder& b)
{
    // regs has no code 6, so LD r,r never produces 0x76. Example: LD A,B is 0x40 + 8*7 + 0 = 0x78.
    for (const Reg& d : regs) {
        for (const Reg& r : regs)
            b.add(s("LD ") + d.name + "," + r.name, {fx(0x40 + 8 * d.code + r.code)});
        // The "*" in a key marks an operand; LD A,* is 0x06 + 56 = 0x3E, followed by the byte
        // operand.
        b.add(s("LD ") + d.name + ",*", {fx(0x06 + 8 * d.code), f_n});
        b.add(s("LD ") + d.name + ",(HL)", {fx(0x46 + 8 * d.code)});
        b.add(s("LD (HL),") + d.name, {fx(0x70 + d.code)});
        for (const Index& x : indexes) {
            // In "(IX*)" the "*" covers the signed displacement, which follows the opcode after
            // the prefix.
            b.add(s("LD ") + d.name + ",(" + x.name + "*)",
                  {fx(x.prefix), fx(0x46 + 8 * d.code), f_d});
            b.add(s("LD (") + x.name + "*)," + d.name, {fx(x.prefix), fx(0x70 + d.code), f_d});
        }
    }
    b.add("LD (HL),*", {fx(0x36), f_n});
    for (const Index& x : indexes)
        b.add(s("LD (") + x.name + "*),*", {fx(x.prefix), fx(0x36), f_d, f_m});
    b.add("LD A,(BC)", {fx(0x0A)});
    b.add("LD A,(DE)", {fx(0x1A)});
    b.add("LD A,(*)", {fx(0x3A), f_alo, f_ahi});
    b.add("LD (BC),A", {fx(0x02)});
    b.add("LD (DE),A", {fx(0x12)});
    b.add("LD (*),A", {fx(0x32), f_alo, f_ahi});
    b.add("LD A,I", {fx(0xED), fx(0x57)});
    b.add("LD A,R", {fx(0xED), fx(0x5F)});
    b.add("LD I,A", {fx(0xED), fx(0x47)});
    b.add("LD R,A", {fx(0xED), fx(0x4F)});
    constexpr Reg pairs[] = {{"BC", 0}, {"DE", 1}, {"HL", 2}, {"SP", 3}};
    for (const Reg& p : pairs) {
        b.add(s("LD ") + p.name + ",*", {fx(0x01 + 16 * p.code), f_wlo, f_whi});
        // HL has short one-byte-opcode forms; the other pairs need ED, e.g. LD DE,(*) is ED 5B.
        if (p.code == 2) {
            b.add("LD HL,(*)", {fx(0x2A), f_alo, f_ahi});
            b.add("LD (*),HL", {fx(0x22), f_alo, f_ahi});
        } else {
            b.add(s("LD ") + p.name + ",(*)", {fx(0xED), fx(0x4B + 16 * p.code), f_alo, f_ahi});
            b.add(s("LD (*),") + p.name, {fx(0xED), fx(0x43 + 16 * p.code), f_alo, f_ahi});
        }
    }
    b.add("LD SP,HL", {fx(0xF9)});
    // Index-register loads are the HL opcodes behind the prefix.
    for (const Index& x : indexes) {
        b.add(s("LD ") + x.name + ",*", {fx(x.prefix), fx(0x21), f_wlo, f_whi});
        b.add(s("LD ") + x.name + ",(*)", {fx(x.prefix), fx(0x2A), f_alo, f_ahi});
        b.add(s("LD (*),") + x.name, {fx(x.prefix), fx(0x22), f_alo, f_ahi});
        b.add(s("LD SP,") + x.name, {fx(x.prefix), fx(0xF9)});
    }
}

void add_stack_and_exchange(Builder& b)
{
    // AF takes code 3 here in place of SP, giving F5h and F1h.
    constexpr Reg pairs[] = {{"BC", 0}, {"DE", 1}, {"HL", 2}, {"AF", 3}};
    for (const Reg& p : pairs) {
        b.add(s("PUSH ") + p.name, {fx(0xC5 + 16 * p.code)});
        b.add(s("POP ") + p.name, {fx(0xC1 + 16 * p.code)});
    }
    b.add("EX DE,HL", {fx(0xEB)});
    // The key keeps the apostrophe; strip_comment leaves it alone because it follows "AF".
    b.add("EX AF,AF'", {fx(0x08)});
    b.add("EX (SP),HL", {fx(0xE3)});
    for (const Index& x : indexes) {
        b.add(s("PUSH ") + x.name, {fx(x.prefix), fx(0xE5)});
        b.add(s("POP ") + x.name, {fx(x.prefix), fx(0xE1)});
        b.add(s("EX (SP),") + x.name, {fx(x.prefix), fx(0xE3)});
    }
}

struct Alu {
    const char* head;   // mnemonic with the "A," that ADD, ADC and SBC name
    int base;
};

// Register forms use base + code; (HL) uses base + 6 and the immediate form base + 46h, e.g. ADD
// A,* is C6h and CP * is FEh.
constexpr Alu alu_ops[] = {{"ADD A,", 0x80}, {"ADC A,", 0x88}, {"SUB ", 0x90}, {"SBC A,", 0x98},
                           {"AND ", 0xA0},   {"XOR ", 0xA8},   {"OR ", 0xB0},  {"CP ", 0xB8}};

void add_arithmetic(Builder& b)
{
    for (const Alu& op : alu_ops) {
        for (const Reg& r : regs) b.add(s(op.head) + r.name, {fx(op.base + r.code)});
        b.add(s(op.head) + "*", {fx(op.base + 0x46), f_n});
        b.add(s(op.head) + "(HL)", {fx(op.base + 6)});
        for (const Index& x : indexes)
            b.add(s(op.head) + "(" + x.name + "*)", {fx(x.prefix), fx(op.base + 6), f_d});
    }
    constexpr Reg pairs[] = {{"BC", 0}, {"DE", 1}, {"HL", 2}, {"SP", 3}};
    for (const Reg& p : pairs) {
        b.add(s("ADD HL,") + p.name, {fx(0x09 + 16 * p.code)});
        b.add(s("ADC HL,") + p.name, {fx(0xED), fx(0x4A + 16 * p.code)});
        b.add(s("SBC HL,") + p.name, {fx(0xED), fx(0x42 + 16 * p.code)});
    }
    for (const Index& x : indexes) {
        // Code 2 names the index register itself, so the keys read "ADD IX,IX" and not "ADD
        // IX,HL".
        const Reg ipairs[] = {{"BC", 0}, {"DE", 1}, {x.name, 2}, {"SP", 3}};
        for (const Reg& p : ipairs)
            b.add(s("ADD ") + x.name + "," + p.name, {fx(x.prefix), fx(0x09 + 16 * p.code)});
    }
    // INC A is 0x04 + 8*7 = 0x3C.
    for (const Reg& r : regs) {
        b.add(s("INC ") + r.name, {fx(0x04 + 8 * r.code)});
        b.add(s("DEC ") + r.name, {fx(0x05 + 8 * r.code)});
    }
    b.add("INC (HL)", {fx(0x34)});
    b.add("DEC (HL)", {fx(0x35)});
    constexpr Reg pairs_sp[] = {{"BC", 0}, {"DE", 1}, {"HL", 2}, {"SP", 3}};
    for (const Reg& p : pairs_sp) {
        b.add(s("INC ") + p.name, {fx(0x03 + 16 * p.code)});
        b.add(s("DEC ") + p.name, {fx(0x0B + 16 * p.code)});
    }
    for (const Index& x : indexes) {
        b.add(s("INC (") + x.name + "*)", {fx(x.prefix), fx(0x34), f_d});
        b.add(s("DEC (") + x.name + "*)", {fx(x.prefix), fx(0x35), f_d});
        // Reuses the INC HL and DEC HL opcodes behind the prefix.
        b.add(s("INC ") + x.name, {fx(x.prefix), fx(0x23)});
        b.add(s("DEC ") + x.name, {fx(x.prefix), fx(0x2B)});
    }
}

struct Shift {
    const char* name;
    int base;
};

constexpr Shift shifts[] = {{"RLC", 0x00}, {"RRC", 0x08}, {"RL", 0x10},  {"RR", 0x18},
                            {"SLA", 0x20}, {"SRA", 0x28}, {"SLL", 0x30}, {"SRL", 0x38}};

// Documented CB forms; SLL is wholly undocumented and added with the others.
void add_bit_operations(Builder& b)
{
    for (const Shift& sh : shifts) {
        // Skips SLL here so that add_undocumented adds it with documented cleared.
        if (sh.base == 0x30) continue;
        for (const Reg& r : regs)
            b.add(s(sh.name) + " " + r.name, {fx(0xCB), fx(sh.base + r.code)});
        b.add(s(sh.name) + " (HL)", {fx(0xCB), fx(sh.base + 6)});
        for (const Index& x : indexes)
            b.add(s(sh.name) + " (" + x.name + "*)",
                  {fx(x.prefix), fx(0xCB), f_d, fx(sh.base + 6)});
    }
    constexpr Shift bit_ops[] = {{"BIT", 0x40}, {"RES", 0x80}, {"SET", 0xC0}};
    for (const Shift& op : bit_ops)
        for (int bit = 0; bit < 8; ++bit) {
            const std::string head = s(op.name) + " " + std::to_string(bit) + ",";
            // Example: SET 7,A is CB, then 0xC0 + 8*7 + 7 = 0xFF.
            const int base = op.base + 8 * bit;
            for (const Reg& r : regs) b.add(head + r.name, {fx(0xCB), fx(base + r.code)});
            b.add(head + "(HL)", {fx(0xCB), fx(base + 6)});
            for (const Index& x : indexes)
                b.add(head + "(" + x.name + "*)", {fx(x.prefix), fx(0xCB), f_d, fx(base + 6)});
        }
}

void add_control(Builder& b)
{
    b.add("JP *", {fx(0xC3), f_alo, f_ahi});
    b.add("CALL *", {fx(0xCD), f_alo, f_ahi});
    b.add("RET", {fx(0xC9)});
    for (const Reg& c : conditions) {
        b.add(s("JP ") + c.name + ",*", {fx(0xC2 + 8 * c.code), f_alo, f_ahi});
        b.add(s("CALL ") + c.name + ",*", {fx(0xC4 + 8 * c.code), f_alo, f_ahi});
        b.add(s("RET ") + c.name, {fx(0xC0 + 8 * c.code)});
    }
    b.add("JP (HL)", {fx(0xE9)});
    for (const Index& x : indexes) b.add(s("JP (") + x.name + ")", {fx(x.prefix), fx(0xE9)});
    // Field::e makes the displacement from the target operand, per the header.
    b.add("JR *", {fx(0x18), f_e});
    // Codes 0 to 3 give 20h, 28h, 30h and 38h.
    for (int c = 0; c < 4; ++c)
        b.add(s("JR ") + conditions[c].name + ",*", {fx(0x20 + 8 * c), f_e});
    b.add("DJNZ *", {fx(0x10), f_e});
    // The only entry with no fixed byte; the whole opcode comes from the operand.
    b.add("RST *", {f_rst});
    b.add("IN A,(*)", {fx(0xDB), f_n});
    b.add("OUT (*),A", {fx(0xD3), f_n});
    for (const Reg& r : regs) {
        // IN A,(C) is ED, then 0x40 + 56 = 0x78.
        b.add(s("IN ") + r.name + ",(C)", {fx(0xED), fx(0x40 + 8 * r.code)});
        b.add(s("OUT (C),") + r.name, {fx(0xED), fx(0x41 + 8 * r.code)});
    }
    b.add("IM 0", {fx(0xED), fx(0x46)});
    b.add("IM 1", {fx(0xED), fx(0x56)});
    b.add("IM 2", {fx(0xED), fx(0x5E)});
    struct Single {
        const char* name;
        int b0, b1;
    };   // b1 -1: one byte
    static constexpr Single singles[] = {
        {"CCF", 0x3F, -1},    {"CPD", 0xED, 0xA9},  {"CPDR", 0xED, 0xB9}, {"CPI", 0xED, 0xA1},
        {"CPIR", 0xED, 0xB1}, {"CPL", 0x2F, -1},    {"DAA", 0x27, -1},    {"DI", 0xF3, -1},
        {"EI", 0xFB, -1},     {"EXX", 0xD9, -1},    {"HALT", 0x76, -1},   {"IND", 0xED, 0xAA},
        {"INDR", 0xED, 0xBA}, {"INI", 0xED, 0xA2},  {"INIR", 0xED, 0xB2}, {"LDD", 0xED, 0xA8},
        {"LDDR", 0xED, 0xB8}, {"LDI", 0xED, 0xA0},  {"LDIR", 0xED, 0xB0}, {"NEG", 0xED, 0x44},
        {"NOP", 0x00, -1},    {"OTDR", 0xED, 0xBB}, {"OTIR", 0xED, 0xB3}, {"OUTD", 0xED, 0xAB},
        {"OUTI", 0xED, 0xA3}, {"RETI", 0xED, 0x4D}, {"RETN", 0xED, 0x45}, {"RLA", 0x17, -1},
        {"RLCA", 0x07, -1},   {"RLD", 0xED, 0x6F},  {"RRA", 0x1F, -1},    {"RRCA", 0x0F, -1},
        {"RRD", 0xED, 0x67},  {"SCF", 0x37, -1},
    };
    for (const Single& k : singles) {
        if (k.b1 < 0) b.add(k.name, {fx(k.b0)});
        else b.add(k.name, {fx(k.b0), fx(k.b1)});
    }
}

void add_undocumented(Builder& b)
{
    // Every entry added from here on is marked undocumented; build_table calls this last, so the
    // earlier entries stay documented.
    b.documented = false;
    for (const Index& x : indexes) {
        // Codes 4 and 5 are the H and L slots of the opcode; behind the prefix they select the
        // halves.
        const Reg halves[] = {{x.high, 4}, {x.low, 5}};
        for (const Reg& h : halves) {
            for (const Reg& r : regs_no_hl) {
                // Example: LD A,IXh is DD, then 0x40 + 56 + 4 = 0x7C.
                b.add(s("LD ") + r.name + "," + h.name,
                      {fx(x.prefix), fx(0x40 + 8 * r.code + h.code)});
                b.add(s("LD ") + h.name + "," + r.name,
                      {fx(x.prefix), fx(0x40 + 8 * h.code + r.code)});
            }
            // Pairs each half with both halves, itself included.
            for (const Reg& h2 : halves)
                b.add(s("LD ") + h.name + "," + h2.name,
                      {fx(x.prefix), fx(0x40 + 8 * h.code + h2.code)});
            b.add(s("LD ") + h.name + ",*", {fx(x.prefix), fx(0x06 + 8 * h.code), f_n});
            for (const Alu& op : alu_ops)
                b.add(s(op.head) + h.name, {fx(x.prefix), fx(op.base + h.code)});
            b.add(s("INC ") + h.name, {fx(x.prefix), fx(0x04 + 8 * h.code)});
            b.add(s("DEC ") + h.name, {fx(x.prefix), fx(0x05 + 8 * h.code)});
        }
    }
    for (const Reg& r : regs) b.add(s("SLL ") + r.name, {fx(0xCB), fx(0x30 + r.code)});
    b.add("SLL (HL)", {fx(0xCB), fx(0x36)});
    for (const Index& x : indexes) {
        b.add(s("SLL (") + x.name + "*)", {fx(x.prefix), fx(0xCB), f_d, fx(0x36)});
        for (const Shift& sh : shifts)
            for (const Reg& r : regs)
                b.add(s(sh.name) + " (" + x.name + "*)," + r.name,
                      {fx(x.prefix), fx(0xCB), f_d, fx(sh.base + r.code)});
        constexpr Shift res_set[] = {{"RES", 0x80}, {"SET", 0xC0}};
        for (const Shift& op : res_set)
            for (int bit = 0; bit < 8; ++bit)
                for (const Reg& r : regs)
                    b.add(s(op.name) + " " + std::to_string(bit) + ",(" + x.name + "*)," + r.name,
                          {fx(x.prefix), fx(0xCB), f_d, fx(op.base + 8 * bit + r.code)});
    }
    // These two take the code-6 slot of IN r,(C) and OUT (C),r.
    b.add("IN (C)", {fx(0xED), fx(0x70)});
    b.add("OUT (C),0", {fx(0xED), fx(0x71)});
}

// The call order fixes the entry order that pattern_table returns and which entries are marked
// documented.
std::vector<PatternEntry> build_table()
{
    Builder b;
    add_loads(b);
    add_stack_and_exchange(b);
    add_arithmetic(b);
    add_bit_operations(b);
    add_control(b);
    add_undocumented(b);
    return std::move(b.entries);
}

struct Lookup {
    // Declared before by_key, so it is built first; the map's initializer reads it.
    std::vector<PatternEntry> table = build_table();
    std::unordered_map<std::string_view, const PatternEntry*> by_key = [this] {
        std::unordered_map<std::string_view, const PatternEntry*> m;
        // Reserving ahead avoids rehashing while the map is filled.
        m.reserve(table.size() * 2);
        // The keys view the table's strings, which therefore must not move; on a repeated key,
        // emplace keeps the first entry.
        for (const PatternEntry& e : table) m.emplace(e.key, &e);
        return m;
    }();
};

const Lookup& lookup()
{
    // Built on first use; C++ initializes a function-local static only once, even across threads.
    static const Lookup l;
    return l;
}

}   // namespace

const std::vector<PatternEntry>& pattern_table()
{
    return lookup().table;
}

// Matches the exact key text, so callers must build keys in the table's own case and spacing.
const PatternEntry* find_pattern(std::string_view key)
{
    const auto& m = lookup().by_key;
    const auto it = m.find(key);
    return it == m.end() ? nullptr : it->second;
}

}   // namespace assembler
