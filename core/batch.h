#pragma once

#include <array>
#include <cstdint>

#include "core/machine.h"
#include "core/step_call.h"

namespace core {

// Where a batch notes the write addresses its steps set, in order.
struct NotedWrites {
    std::uint16_t* address = nullptr;
    int capacity = 0;
    int count = 0;
};

// How far one batch may go: it ends once it has executed `instructions`
// instructions or spent `tstates` T-states, whichever comes first.
// Optionally it also ends after a step that leaves PC at an address marked in
// one of its tables of 65536 bytes, one for each owner (the breakpoints, a tool's
// view, an editor's tracking): the caller then makes that step's calls. And each step that sets last_write_address to an address marked
// in note_write_at adds it to noted_writes (counted from 0): the batch ends when
// that is full.
struct BatchLimits {
    std::int64_t instructions = 0;
    std::int64_t tstates = INT64_MAX;
    std::array<const std::uint8_t*, 3> stop_at_pc{};   // null for none
    const std::uint8_t* note_write_at = nullptr;
    NotedWrites* noted_writes = nullptr;   // given with note_write_at
    // With calls after each step the batch runs on the machine itself, reads no
    // table, and also ends after a step whose calls set an obligation bit or
    // change the list's owner.
    StepCall after_each{};
};

using AddressMarks = std::array<std::uint8_t, 0x10000>;
// No address marked, and every address marked.
extern const AddressMarks no_address;
extern const AddressMarks every_address;

// Many steps at once for a run that needs no single steps: while no obligation bit
// but the port hooks' is set it executes instruction after instruction and leaves
// the machine exactly as that many calls of execute_instruction would (registers,
// R, counters, tstates, halted, both instruction records, last_write_address,
// stop_request). It ends at a limit, after a step that sets an obligation bit (an
// EI), after a step that leaves stop_request set (a HALT that stops the run) and,
// with the port hooks' bit set, before an IN or OUT: their hooks are called by a
// single step. Returns the number of instructions executed: 0 when a single step
// is due, because a bit is set, an IN or OUT is next or, with unofficial
// instructions off, X and Y of F or F' do not hold the value every step leaves in
// them (after an edit of the registers or the settings).
std::int64_t run_batch(Machine& m, const BatchLimits& limits);

}   // namespace core
