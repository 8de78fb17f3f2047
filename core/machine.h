#pragma once

#include <array>
#include <cstdint>

namespace core {

// Bits of the packed flag register F.
namespace flag {
constexpr std::uint8_t s = 0x80, z = 0x40, y = 0x20, h = 0x10, x = 0x08, pv = 0x04, n = 0x02,
                       c = 0x01;
}   // namespace flag

// What the text of an executed or next instruction is made from. Texts are built
// when somebody reads them (disasm/step_text.h), never while the core runs.
enum class TextKind : std::uint8_t {
    empty,          // after reset, and during a step until the instruction is known
    decoded,        // the text of the four bytes kept in InstructionRecord
    dd_nop,         // a DD prefix executed alone: "DD NOP"
    fd_nop,         // "FD NOP"
    ed_nop,         // "ED NOP NOP"
    cb_nop,         // "CB NOP NOP"
    unrecognized,   // "UNRECOGNIZED"
    nmi,            // "NMI"
    int_ack,        // "INT"
    reset,          // "RESET"
};

// The bytes an instruction text is made from, kept by the step.
struct InstructionRecord {
    std::uint16_t address = 0;   // address of the first byte
    TextKind kind = TextKind::empty;
    std::uint8_t unofficial = 1;           // opt_unofficial (0 or 1) when the bytes were kept
    std::array<std::uint8_t, 4> bytes{};   // the bytes at address .. address + 3, wrapped
};
static_assert(sizeof(InstructionRecord) == 8, "the step keeps two records per instruction");

class StepHooks;

// Bits of Machine::obligations: which hook calls the step has to make.
namespace obligation {
constexpr std::uint32_t before_step = 1u << 0;   // StepHooks::before_instruction
constexpr std::uint32_t after_step = 1u << 1;    // StepHooks::after_instruction
constexpr std::uint32_t ports = 1u << 2;         // StepHooks::port_read / port_write
// Set by EI with ei_pending: the next step looks at ei_pending. Anything else that
// sets ei_pending sets this bit too.
constexpr std::uint32_t ei_waiting = 1u << 3;
// Set while a step has called out through a hook. Only a hook can lead back into
// the program's commands, so no step starts while it is set, and an NMI, INT or
// reset requested meanwhile is latched for after the instruction.
constexpr std::uint32_t in_step = 1u << 4;
}   // namespace obligation

// The state of the simulated Z80. One plain value: the program owns one, tests
// make their own, and every subsystem reaches it through the program context.
// Registers are held at their own width, so every value stays in range by type.
struct Machine {
    std::array<std::uint8_t, 0x10000> memory{};   // 64 KB address space
    std::array<std::uint8_t, 0x100> io_ports{};   // last value seen on each port

    // The halves of a pair are not neighbours in memory: a pair read right after
    // a byte write then needs no wide load the write cannot forward to.
    std::uint8_t reg_b = 0, reg_d = 0, reg_h = 0, reg_a = 0;
    std::uint8_t reg_c = 0, reg_e = 0, reg_l = 0;
    // F packed by the bits of namespace flag; read one flag through the flag_*
    // functions below, write through set_flags. alt_f is F'.
    std::uint8_t f = 0;
    std::uint8_t reg_i = 0, reg_r = 0;
    std::uint16_t reg_ix = 0, reg_iy = 0, reg_sp = 0, reg_pc = 0;
    std::uint8_t alt_a = 0, alt_b = 0, alt_c = 0, alt_d = 0, alt_e = 0, alt_h = 0, alt_l = 0;
    std::uint8_t alt_f = 0;

    bool iff1 = false, iff2 = false;
    std::uint8_t int_mode = 0;
    bool ei_pending = false, nmi_pending = false, int_pending = false;
    // Enabled states of the NMI and INT buttons, kept in step by DI, EI and RETN.
    bool nmi_button_enabled = false, int_button_enabled = false;

    std::int64_t instruction_count = 0;   // 64-bit: a long run never overflows
    int tstates = 0;                      // of the instruction of the current or last step
    std::int64_t clock_cycles = 0;
    bool halted = false;
    std::uint16_t last_write_address = 0;
    float clock_mhz = 4.0f;

    // Calls into the rest of the program; the step tests `obligations` once and
    // calls nothing while it is 0. Not owned.
    StepHooks* hooks = nullptr;
    // Followed by opt_unofficial, so that the step reads both in one load.
    alignas(8) std::uint32_t obligations = 0;

    // Settings mirrors. Any opt_unofficial other than 0 acts as 1. opt_ff_defaults
    // is false only for the setting text "OFF" exactly.
    int opt_unofficial = 1;
    bool opt_ff_defaults = true;
    bool opt_halt_stops = false;
    bool stop_request = false;   // set by HALT when opt_halt_stops is on

    InstructionRecord last;   // the executed instruction: last_instruction
    InstructionRecord next;   // the instruction at PC after the step: next_instruction

    // True while a step is calling out (obligation::in_step).
    bool step_active() const { return (obligations & obligation::in_step) != 0; }

    int flag_s() const { return (f >> 7) & 1; }
    int flag_z() const { return (f >> 6) & 1; }
    int flag_y() const { return (f >> 5) & 1; }
    int flag_h() const { return (f >> 4) & 1; }
    int flag_x() const { return (f >> 3) & 1; }
    int flag_pv() const { return (f >> 2) & 1; }
    int flag_n() const { return (f >> 1) & 1; }
    int flag_c() const { return f & 1; }

    std::uint16_t bc() const { return static_cast<std::uint16_t>(reg_b << 8 | reg_c); }
    std::uint16_t de() const { return static_cast<std::uint16_t>(reg_d << 8 | reg_e); }
    std::uint16_t hl() const { return static_cast<std::uint16_t>(reg_h << 8 | reg_l); }
    void set_bc(unsigned v)
    {
        reg_b = hi(v);
        reg_c = lo(v);
    }
    void set_de(unsigned v)
    {
        reg_d = hi(v);
        reg_e = lo(v);
    }
    void set_hl(unsigned v)
    {
        reg_h = hi(v);
        reg_l = lo(v);
    }

    static std::uint8_t hi(unsigned v) { return static_cast<std::uint8_t>(v >> 8); }
    static std::uint8_t lo(unsigned v) { return static_cast<std::uint8_t>(v); }
};

// The one writer of F for code outside the executors: the flags in `affected`
// take their bits from `value`, the others keep theirs.
inline void set_flags(Machine& m, std::uint8_t value, std::uint8_t affected)
{
    m.f = static_cast<std::uint8_t>((m.f & ~affected) | (value & affected));
}

}   // namespace core
