/*
 * Builds the fixed-width trace record. trace_snapshot copies the instruction count, the last
 * instruction record and every main and alternate register out of the machine. trace_line then
 * writes them left to right through RecordWriter into a string filled with blanks in advance, and
 * cuts the string to what was written. The overloads without text take the text from
 * disasm::instruction_text of the recorded instruction, and the Machine overloads go through a
 * snapshot, so both paths give the same record.
 */
#include "shell/run/trace_record.h"

#include "core/machine.h"
#include "disasm/step_text.h"

#include <algorithm>
#include <cstdint>

namespace shell {
namespace {

// Writes through a pointer into a string sized once: a record is built for every
// step while the log viewer is open.
class RecordWriter {
public:
    explicit RecordWriter(char* at) : m_at(at) {}

    // Writes the low `digits` hex digits of value, most significant first; hex(0x1A3, 4) writes
    // 01A3, and bits above digits*4 are dropped.
    void hex(unsigned value, int digits)
    {
        static constexpr char digit[] = "0123456789ABCDEF";
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *m_at++ = digit[(value >> shift) & 0xF];
    }
    void byte(std::uint8_t v)
    {
        hex(v, 2);
        *m_at++ = ' ';
    }
    void word(std::uint16_t v)
    {
        hex(v, 4);
        *m_at++ = ' ';
    }
    void blanks(std::size_t n) { m_at = std::fill_n(m_at, n, ' '); }
    // Eight flag characters and two blanks make ten columns, the width of "SZYHXPNC  " in the
    // header.
    void flags(std::uint8_t f)
    {
        for (int bit = 7; bit >= 0; --bit)   // S Z Y H X P/V N C
            *m_at++ = (f >> bit) & 1 ? '1' : '0';
        blanks(2);
    }
    // Left-aligned in `width` columns; a longer text is written whole.
    void padded(std::string_view text, std::size_t width)
    {
        m_at = std::copy(text.begin(), text.end(), m_at);
        if (text.size() < width) blanks(width - text.size());
    }
    // Decimal, with a negative count written as 0, left-aligned in 7 columns; a count of 12 writes
    // "12" and five blanks. The 24-char buffer holds any 64-bit value.
    void count(std::int64_t n)
    {
        char digits[24];
        std::size_t k = 0;
        auto v = static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0));
        do {
            digits[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        std::reverse(digits, digits + k);
        padded(std::string_view(digits, k), 7);
    }
    char* at() const { return m_at; }

private:
    char* m_at;
};

}   // namespace

TraceSnapshot trace_snapshot(const core::Machine& m)
{
    TraceSnapshot s;
    s.count = m.instruction_count;
    s.last = m.last;
    s.ix = m.reg_ix;
    s.iy = m.reg_iy;
    s.sp = m.reg_sp;
    s.a = m.reg_a;
    s.f = m.f;
    s.b = m.reg_b;
    s.c = m.reg_c;
    s.d = m.reg_d;
    s.e = m.reg_e;
    s.h = m.reg_h;
    s.l = m.reg_l;
    s.alt_a = m.alt_a;
    s.alt_f = m.alt_f;
    s.alt_b = m.alt_b;
    s.alt_c = m.alt_c;
    s.alt_d = m.alt_d;
    s.alt_e = m.alt_e;
    s.alt_h = m.alt_h;
    s.alt_l = m.alt_l;
    return s;
}

std::string trace_line(const TraceSnapshot& s, std::string_view text)
{
    // Sized for the fixed columns plus slack. Only the text (past 16) and the count (past 7
    // digits, at most 19) can outgrow their fields, and 24 + text.size() covers both.
    std::string out(trace_width + 24 + text.size(), ' ');
    RecordWriter w(out.data());
    w.count(s.count);
    w.hex(s.last.address, 4);
    w.blanks(2);
    w.padded(text, 16);
    w.byte(s.a);
    w.flags(s.f);
    for (std::uint8_t r : {s.b, s.c, s.d, s.e, s.h, s.l}) w.byte(r);
    for (std::uint16_t r : {s.ix, s.iy, s.sp}) w.word(r);
    w.byte(s.alt_a);
    w.flags(s.alt_f);
    for (std::uint8_t r : {s.alt_b, s.alt_c, s.alt_d, s.alt_e, s.alt_h}) w.byte(r);
    // The last field has no trailing blank, so the record ends at L'.
    w.hex(s.alt_l, 2);
    // Drops the blanks the sizing left unused past the last field.
    out.resize(static_cast<std::size_t>(w.at() - out.data()));
    return out;
}

std::string trace_line(const TraceSnapshot& s)
{
    return trace_line(s, disasm::instruction_text(s.last));
}

std::string trace_line(const core::Machine& m, std::string_view text)
{
    return trace_line(trace_snapshot(m), text);
}

std::string trace_line(const core::Machine& m)
{
    return trace_line(trace_snapshot(m));
}

}   // namespace shell
