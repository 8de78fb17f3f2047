/*
 * Produces the text for an instruction record: a fixed word for each special kind, and a fresh
 * decode of the stored bytes for decoded ones.
 */
#include "disasm/step_text.h"

#include "disasm/instruction_text.h"

namespace disasm {

std::string instruction_text(const core::InstructionRecord& record)
{
    using core::TextKind;
    // Only TextKind::decoded leaves the switch. The kept bytes and the record's unofficial flag
    // are then decoded again.
    switch (record.kind) {
    case TextKind::empty: return "";
    case TextKind::decoded: break;
    case TextKind::dd_nop: return "DD NOP";
    case TextKind::fd_nop: return "FD NOP";
    case TextKind::ed_nop: return "ED NOP NOP";
    case TextKind::cb_nop: return "CB NOP NOP";
    case TextKind::unrecognized: return "UNRECOGNIZED";
    case TextKind::nmi: return "NMI";
    case TextKind::int_ack: return "INT";
    case TextKind::reset: return "RESET";
    }
    const auto& b = record.bytes;
    return decode_instruction_text(b[0], b[1], b[2], b[3], record.unofficial);
}

}   // namespace disasm
