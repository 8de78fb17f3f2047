/*
 * Range-checks operand values before encoding and encodes DB and DW item lists. Each check reports
 * a value outside its range and sets it to 0, so encoding can go on. It also turns an accepted
 * negative into its two's-complement form, so the encoder can take low bytes directly. The list
 * encoders cut a list into items, evaluate each one and stop at the first item out of range.
 */
#include "asm/assembly_run.h"
#include "asm/source_text.h"
#include "core/hex_text.h"

namespace assembler {
namespace {

constexpr const char* bad_argument = "Invalid argument of the instruction. '";

std::string value_quote(std::int32_t v)
{
    // Quotes the value in hex and decimal: 300 gives "12Ch (300)" and -1 gives "-1h (-1)".
    return bad_argument + hex_with_h(v) + " (" + std::to_string(v) + ")'";
}

// Accepts lo..hi; negatives take their two's-complement form modulo `wrap`.
void range_check(AssemblyRun& run, std::int32_t& v, int line, std::int32_t lo, std::int32_t hi,
                 std::int32_t wrap, const char* expected)
{
    if (v < lo || v > hi) {
        run.report(line, value_quote(v) + expected);
        // The line now has an error, so the bytes encoded with this 0 are dropped afterwards.
        v = 0;
        return;
    }
    // Byte -1 becomes FFh and word -2 becomes FFFEh. The address check has lo 0, so its wrap of 0
    // is never used.
    if (v < 0) v += wrap;
}

}   // namespace

void check_byte_arg(AssemblyRun& run, std::int32_t& v, int line)
{
    range_check(run, v, line, -128, 255, 256, " (-80-FFh (-128-255) value expected)");
}

void check_word_arg(AssemblyRun& run, std::int32_t& v, int line)
{
    range_check(run, v, line, -32768, 65535, 65536, " (-8000-FFFFh (-32768-65535) value expected)");
}

void check_index_offset(AssemblyRun& run, std::int32_t& v, int line)
{
    range_check(run, v, line, -128, 127, 256, " (-80-7Fh (-128-127) value expected)");
}

void check_address_arg(AssemblyRun& run, std::int32_t& v, int line)
{
    range_check(run, v, line, 0, 65535, 0, " (0-FFFFh (0-65535) value expected)");
}

void check_relative_jump(AssemblyRun& run, std::int32_t& d, int line)
{
    // The range is 2 above a signed byte because field_byte takes 2 off: 129 gives 127 and -126
    // gives -128.
    if (d < -126 || d > 129) {
        run.report(line, bad_argument + std::to_string(d) + "' (-126-129 value expected)");
        d = 0;
        return;
    }
    // Kept modulo 256: -2 becomes 254, and 254 - 2 = 252 still gives FCh once the low byte is
    // taken.
    if (d < 0) d += 256;
}

void check_rst_arg(AssemblyRun& run, std::int32_t& v, int line)
{
    // Only the eight multiples of 8 from 0 to 38h are accepted.
    if (v >= 0 && v <= 0x38 && v % 8 == 0) return;
    run.report(line, value_quote(v) + " (00h, 08h, 10h, 18h, 20h, 28h, 30h or 38h value expected)");
    v = 0;
}

namespace {

// Items of a DB or DW list as the encoder cuts them: a quoted comma is taken
// whole, other items end at the next comma; the last item is the rest.
template <typename Emit>
bool for_each_item(AssemblyRun& run, std::string_view list, Emit emit)
{
    const int n = count_list_items(list);
    std::string_view rest = list;
    for (int k = 1; k <= n; ++k) {
        std::string_view item;
        // A quoted comma must be taken before the comma search, or it would be cut into two halves
        // of a quote.
        if (rest.substr(0, 3) == "','" || rest.substr(0, 3) == "\",\"") {
            item = rest.substr(0, 3);
            rest = trim(rest.substr(3));
            // Drops the comma that separates this item from the next.
            if (!rest.empty() && rest[0] == ',') rest.remove_prefix(1);
        } else if (k < n) {
            const std::size_t comma = rest.find(',');
            item = rest.substr(0, comma);
            // With no comma left, rest becomes empty and any later item comes out empty.
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        } else {
            item = rest;
        }
        item = trim(item);
        rest = trim(rest);
        // Each item is evaluated here, and a false return from emit stops the list.
        if (!emit(item, run.eval(item))) return false;
    }
    return true;
}

}   // namespace

bool encode_db_list(AssemblyRun& run, std::string_view list, int line)
{
    std::vector<std::uint8_t>& code = run.out.code;
    return for_each_item(run, list, [&](std::string_view item, std::int32_t v) {
        // Accepts -128..255, and v & 0xFF turns -1 into FFh.
        if (v >= 256 || v < -128) {
            run.report_value(line, item,
                             "Invalid argument of the DB directive. '" + std::string(item)
                                 + "' (-80-FFh (-128-255) value expected)");
            // The first bad item ends the list; encode_line drops the bytes already pushed.
            return false;
        }
        code.push_back(static_cast<std::uint8_t>(v & 0xFF));
        return true;
    });
}

bool encode_dw_list(AssemblyRun& run, std::string_view list, int line)
{
    std::vector<std::uint8_t>& code = run.out.code;
    return for_each_item(run, list, [&](std::string_view item, std::int32_t v) {
        if (v > 65535 || v < -32768) {
            run.report_value(line, item,
                             "Invalid argument of the DW directive. '" + std::string(item)
                                 + "' (-8000-FFFFh (-32768-65535) value expected)");
            return false;
        }
        // A negative word takes its 16-bit two's complement, stored low byte first: -2 gives FEh,
        // then FFh.
        const std::int32_t w = v < 0 ? v + 65536 : v;
        code.push_back(static_cast<std::uint8_t>(w % 256));
        code.push_back(static_cast<std::uint8_t>(w / 256));
        return true;
    });
}

}   // namespace assembler
