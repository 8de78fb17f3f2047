#pragma once

#include "core/machine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// The fixed-width trace record of one executed instruction or accepted interrupt,
// and the column header above the records in log.txt and the log viewer.
namespace shell {

inline constexpr int trace_width = 105;

// The column header: every label starts at the first position of its field.
inline constexpr std::string_view trace_column_header =
    "No.    PC    Instruction     A  SZYHXPNC  B  C  D  E  H  L  IX   IY   SP   "
    "A' SZYHXPNC' B' C' D' E' H' L'";

// Everything a record is made from, as plain bytes: a viewer keeps this for every
// step and makes the text only for what it shows or saves.
struct TraceSnapshot {
    std::int64_t count = 0;
    core::InstructionRecord last;   // its address and the bytes of its text
    std::uint16_t ix = 0, iy = 0, sp = 0;
    std::uint8_t a = 0, f = 0, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0;
    std::uint8_t alt_a = 0, alt_f = 0, alt_b = 0, alt_c = 0, alt_d = 0, alt_e = 0, alt_h = 0,
                 alt_l = 0;
};
static_assert(std::is_trivially_copyable_v<TraceSnapshot>);

TraceSnapshot trace_snapshot(const core::Machine& m);

// The record of a snapshot, with `text` or with the text of its instruction bytes.
std::string trace_line(const TraceSnapshot& s, std::string_view text);
std::string trace_line(const TraceSnapshot& s);

// The record of the last step (or acceptance): the count, the address kept in the
// instruction record, `text`, and every register and flag as they are now. A
// count of eight digits or more is written whole, so the record grows past 105.
std::string trace_line(const core::Machine& m, std::string_view text);

// The same with last_instruction as the text.
std::string trace_line(const core::Machine& m);

}   // namespace shell
