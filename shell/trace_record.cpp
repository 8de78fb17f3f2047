/*
 * Builds one fixed-width text record per traced step: the count, the address, the instruction
 * text, then the main and alternate registers with each flag byte as a bit string. A small writer
 * appends straight into one reserved string. The one-argument overload takes its text from the
 * disassembler.
 */
#include "shell/trace_record.h"

#include "core/machine.h"
#include "disasm/step_text.h"

#include <algorithm>
#include <cstdint>

namespace shell {
namespace {

// Appends without a temporary string: a record is built for every logged step.
class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : m_out(out) {}

    void hex(unsigned value, int digits)
    {
        static constexpr char digit[] = "0123456789ABCDEF";
        // Emits the most significant digit first: hex(0x3A, 4) uses shifts 12, 8, 4 and 0 and
        // gives "003A".
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            m_out.push_back(digit[(value >> shift) & 0xF]);
    }
    void byte(std::uint8_t v) { hex(v, 2); m_out.push_back(' '); }
    void word(std::uint16_t v) { hex(v, 4); m_out.push_back(' '); }
    void flags(std::uint8_t f)
    {
        for (int bit = 7; bit >= 0; --bit)   // S Z Y H X P/V N C
            m_out.push_back((f >> bit) & 1 ? '1' : '0');
        m_out.append("  ");
    }
    void padded(std::string_view text, std::size_t width)
    {
        m_out.append(text);
        if (text.size() < width)
            m_out.append(width - text.size(), ' ');
    }

private:
    std::string& m_out;
};

}  // namespace

std::string trace_line(const core::Machine& m, std::string_view text)
{
    std::string out;
    out.reserve(trace_width + 8);
    RecordWriter w(out);
    // A negative count is written as 0. The count is padded to 7 columns, and a longer one is kept
    // whole.
    w.padded(std::to_string(std::max<std::int64_t>(m.instruction_count, 0)), 7);
    w.hex(m.last.address, 4);
    out.append("  ");
    // Text longer than 16 characters is kept whole and pushes every later column right.
    w.padded(text, 16);
    w.byte(m.reg_a);
    w.flags(m.f);
    for (std::uint8_t r : {m.reg_b, m.reg_c, m.reg_d, m.reg_e, m.reg_h, m.reg_l})
        w.byte(r);
    for (std::uint16_t r : {m.reg_ix, m.reg_iy, m.reg_sp})
        w.word(r);
    w.byte(m.alt_a);
    w.flags(m.alt_f);
    for (std::uint8_t r : {m.alt_b, m.alt_c, m.alt_d, m.alt_e, m.alt_h})
        w.byte(r);
    // The last field has no trailing space, so the record ends at L'.
    w.hex(m.alt_l, 2);
    return out;
}

std::string trace_line(const core::Machine& m)
{
    return trace_line(m, disasm::last_instruction(m));
}

}  // namespace shell
