#pragma once

#include <cstdint>

#include "core/machine.h"

// The processor's side of an accepted NMI or INT and of a reset: registers, stack,
// counters and the kept instruction records. The run control adds its redraws,
// prompts and trace records around them.
namespace core {

// A pending EI takes effect now, as at the start of the next step. An acceptance
// calls it first, so that its own IFF changes come after the EI's and no EI
// reaches into the interrupt routine.
void take_pending_ei(Machine& m);

// NMI: the pending EI, R + 1, the return address pushed (the address after the
// HALT while halted), PC := 0066h, IFF1 := 0 (IFF2 keeps the state to return to),
// both buttons disabled, 11 T-states, one instruction, the "NMI" record at 0066h.
void accept_nmi(Machine& m);

// INT in the current mode: the pending EI, R + 1, the return address pushed,
// IFF1 := IFF2 := 0, the INT button disabled, and PC from the device's answer:
// mode 2 the vector (even byte) read with I, mode 0 the restart number 1 to 8
// (RST 00H to RST 38H), mode 1 0038h with `choice` unused. 19 T-states in mode 2,
// else 13; one instruction; the "INT" record at the new PC.
void accept_int(Machine& m, int choice);

// The processor's part of a reset: counters and records cleared, every register
// FFh (FFFFh) with "FF Power On Defaults" on, else 0; I, R, IFF1, IFF2 and the mode
// 0; PC := start_address; a pending EI and latched NMI and INT requests are dropped.
void reset_cpu(Machine& m, std::uint16_t start_address);

// Keeps the record of the instruction now at PC as the next instruction.
void keep_next(Machine& m);

}   // namespace core
