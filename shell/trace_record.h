#pragma once

#include <string>
#include <string_view>

namespace core { struct Machine; }

// The fixed-width trace record of one executed instruction or accepted interrupt,
// and the column header above the records in log.txt and the log viewer.
namespace shell {

inline constexpr int trace_width = 105;

// The column header: every label starts at the first position of its field.
inline constexpr std::string_view trace_column_header =
    "No.    PC    Instruction     A  SZYHXPNC  B  C  D  E  H  L  IX   IY   SP   "
    "A' SZYHXPNC' B' C' D' E' H' L'";

// The record of the last step (or acceptance): the count, the address kept in the
// instruction record, `text`, and every register and flag as they are now. A
// count of eight digits or more is written whole, so the record grows past 105.
std::string trace_line(const core::Machine& m, std::string_view text);

// The same with last_instruction as the text.
std::string trace_line(const core::Machine& m);

}  // namespace shell
