/*
 * Sizes each line in pass 1 and encodes it in pass 2. In pass 1, size_instruction maps the line's
 * pattern either to a directive step or to the pattern-table entry it matches. For an entry it
 * stores the index, offset by first_entry, in cur.step and moves pc by the entry's size; ORG and
 * DS instead set or move pc from their evaluated argument. In pass 2, encode_instruction reads
 * that step back. DB and DW lists go to their own encoders, other directives emit nothing, and an
 * entry's operands are range-checked before each of its byte fields becomes one output byte.
 */
#include "asm/assembly_run.h"
#include "asm/pattern_table.h"
#include "asm/source_text.h"
#include "core/hex_text.h"

namespace assembler {
namespace {

// The entry when the instruction may be assembled; otherwise the line is reported.
// The option of unofficial instructions is read each time: it may change between passes.
const PatternEntry* usable_entry(AssemblyRun& run, int line, const PatternEntry* e)
{
    // No entry means the pattern built in pass 1 matched nothing in the table.
    if (!e) {
        run.report(line, "Unrecognized instruction. '" + shown_pattern(run.cur.pattern) + "'");
        return nullptr;
    }
    if (!e->documented && !run.options.unofficial) {
        run.report(line, "Unofficial instruction. '" + shown_pattern(e->key) + "'");
        return nullptr;
    }
    return e;
}

std::string directive_message(const char* name, const std::string& expression)
{
    return std::string("Invalid argument of the ") + name + " directive. '" + expression
           + "' (0-FFFFh value expected)";
}

}   // namespace

void size_instruction(AssemblyRun& run, int line)
{
    const std::string& p = run.cur.pattern;
    if (p.empty()) return;
    if (same_text(p, "EQU *")) {
        run.cur.step = equ_step;
        return;
    }
    if (same_text(p, "END")) {
        run.cur.step = end_step;
        return;
    }
    if (same_text(p, "ORG *")) {
        run.cur.step = org_step;
        const std::int32_t v = run.eval(run.cur.args[0]);
        // A value outside 0..FFFFh is reported and pc stays where it was, so the addresses that
        // follow continue from the previous ones.
        if (v >= 0 && v <= 0xFFFF) run.pc = v;
        else run.report_value(line, run.cur.args[0], directive_message("ORG", run.cur.args[0]));
        return;
    }
    if (same_text(p, "DB *") || same_text(p, "DW *")) {
        const bool db = same_text(p, "DB *");
        run.cur.step = db ? db_step : dw_step;
        // The size comes from the item count alone, one or two bytes per item, so it is known
        // before any value: "DB 1,2,3" moves pc by 3 and "DW 1,2" by 4.
        run.pc += count_list_items(run.cur.args[0]) * (db ? 1 : 2);
        return;
    }
    if (same_text(p, "DS *")) {
        run.cur.step = ds_step;
        const std::int32_t v = run.eval(run.cur.args[0]);
        // The reserved block must end at or below FFFFh. With pc at FFF0h, DS 15 is accepted and
        // DS 16, which reaches 10000h, is refused. The 64-bit sum keeps a large v from
        // overflowing.
        if (v < 0 || std::int64_t(run.pc) + v >= 0x10000)
            run.report_value(line, run.cur.args[0], directive_message("DS", run.cur.args[0]));
        else run.pc += v;
        return;
    }
    if (const PatternEntry* e = usable_entry(run, line, find_pattern(p))) {
        // Steps below first_entry stay free for the directives; step_entry undoes this offset in
        // pass 2.
        run.cur.step = static_cast<std::uint16_t>(first_entry + (e - pattern_table().data()));
        run.pc += e->size;
    }
}

const PatternEntry* step_entry(std::uint16_t step)
{
    // Steps below first_entry are directives, which have no entry.
    return step >= first_entry ? &pattern_table()[step - first_entry] : nullptr;
}

namespace {

// Checks each operand the entry's byte fields take, as the fields come; a
// value out of range is reported and replaced. The relative distance of a
// jump is the value the e field needs.
std::int32_t check_operands(AssemblyRun& run, const PatternEntry& e, int line)
{
    std::int32_t& v1 = run.cur.values[0];
    std::int32_t& v2 = run.cur.values[1];
    std::int32_t distance = 0;
    // Only the entry's first e.size fields are used. Fixed and high-half fields read no operand of
    // their own to check.
    for (int i = 0; i < e.size; ++i) {
        switch (e.fields[static_cast<std::size_t>(i)].kind) {
        case Field::n: check_byte_arg(run, v1, line); break;
        case Field::m: check_byte_arg(run, v2, line); break;
        case Field::d: check_index_offset(run, v1, line); break;
        case Field::word_lo: check_word_arg(run, v1, line); break;
        case Field::addr_lo: check_address_arg(run, v1, line); break;
        case Field::e:
            check_address_arg(run, v1, line);
            // The distance is measured from the line's address recorded in pass 1, and field_byte
            // takes 2 more off: a jump at 1000h to 1005h gives distance 5 and byte 3.
            distance = v1 - run.record(line).address;
            check_relative_jump(run, distance, line);
            break;
        case Field::rst: check_rst_arg(run, v1, line); break;
        case Field::fixed:
        case Field::word_hi:
        case Field::addr_hi: break;
        }
    }
    return distance;
}

// The byte one field stands for, from the checked operand values.
std::int32_t field_byte(ByteField f, std::int32_t v1, std::int32_t v2, std::int32_t distance)
{
    switch (f.kind) {
    case Field::fixed: return f.value;
    case Field::n:
    case Field::d: return v1;
    case Field::m: return v2;
    case Field::word_lo:
    // The checks have already made v1 non-negative, negatives wrapped by 65536, so % and / split
    // it into little-endian bytes: 1234h gives 34h, then 12h.
    case Field::addr_lo: return v1 % 256;
    case Field::word_hi:
    case Field::addr_hi: return v1 / 256;
    // The distance counts from the line's address, but the byte counts from two bytes past it.
    case Field::e: return distance - 2;
    // check_rst_arg leaves v1 a multiple of 8 up to 38h, so this yields C7h..FFh: RST 10h gives
    // D7h.
    case Field::rst: return 0xC7 + v1;
    }
    return 0;
}

}   // namespace

bool encode_instruction(AssemblyRun& run, int line)
{
    const std::uint16_t step = run.cur.step;
    if (step == db_step) return encode_db_list(run, run.cur.args[0], line);
    if (step == dw_step) return encode_dw_list(run, run.cur.args[0], line);
    if (step < first_entry) return true;   // the other directives make no bytes
    const PatternEntry* e = usable_entry(run, line, step_entry(step));
    if (!e) return false;
    // A bad operand is reported and zeroed, so bytes are still pushed; encode_line drops them when
    // the line has an error.
    const std::int32_t distance = check_operands(run, *e, line);
    for (int i = 0; i < e->size; ++i)
        run.out.code.push_back(
            static_cast<std::uint8_t>(field_byte(e->fields[static_cast<std::size_t>(i)],
                                                 run.cur.values[0], run.cur.values[1], distance)
                                      & 0xFF));
    return true;
}

}   // namespace assembler
