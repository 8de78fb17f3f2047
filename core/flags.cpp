/*
 * Each flag rule computes one flag directly from the operand values and writes it through put,
 * which passes the flag as both value and mask to set_flags, so the other bits of F stay as they
 * were. Overflow is found by doing the signed sum or difference exactly in int and checking it
 * against the signed range, and half carry by adding or subtracting the low 4 or 12 bits.
 */
#include "core/flags.h"

namespace core {
namespace {

// Reads the low byte as two's complement: 0x80 gives -128 and 0x7F gives 127.
int signed8(int v)
{
    return (v & 0xFF) > 127 ? (v & 0xFF) - 256 : v & 0xFF;
}
int signed16(int v)
{
    return (v & 0xFFFF) > 32767 ? (v & 0xFFFF) - 65536 : v & 0xFFFF;
}

void put(Machine& m, std::uint8_t bit, bool on)
{
    set_flags(m, on ? bit : 0, bit);
}

}   // namespace

void set_zf(Machine& m, int v)
{
    put(m, flag::z, v == 0);
}
void set_sf(Machine& m, int v)
{
    put(m, flag::s, (v & 0x80) != 0);
}
void set_sf16(Machine& m, int v)
{
    put(m, flag::s, (v & 0x8000) != 0);
}

void set_xf(Machine& m, int v)
{
    if (m.opt_unofficial != 0) put(m, flag::x, (v & 0x08) != 0);
}

void set_yf(Machine& m, int v)
{
    if (m.opt_unofficial != 0) put(m, flag::y, (v & 0x20) != 0);
}

// Only bits 0-7 are counted, and an even count sets P/V.
void set_parity(Machine& m, int v)
{
    int ones = 0;
    for (int bit = 0; bit < 8; ++bit) ones += (v >> bit) & 1;
    put(m, flag::pv, ones % 2 == 0);
}

// For 0x7F + 0x01 the sum is 127 + 1 = 128, above 127, so P/V is set.
void overflow_add(Machine& m, int a, int b)
{
    const int s = signed8(a) + signed8(b);
    put(m, flag::pv, s < -128 || s > 127);
}

void overflow_adc(Machine& m, int a, int b)
{
    const int s = signed8(a) + signed8(b) + m.flag_c();
    put(m, flag::pv, s < -128 || s > 127);
}

void overflow_sub(Machine& m, int a, int b)
{
    const int s = signed8(a) - signed8(b);
    put(m, flag::pv, s < -128 || s > 127);
}

void overflow_sbc(Machine& m, int a, int b)
{
    const int s = signed8(a) - signed8(b) - m.flag_c();
    put(m, flag::pv, s < -128 || s > 127);
}

void overflow_adc16(Machine& m, int a, int b)
{
    const int s = signed16(a) + signed16(b) + m.flag_c();
    put(m, flag::pv, s < -32768 || s > 32767);
}

void overflow_sbc16(Machine& m, int a, int b)
{
    const int s = signed16(a) - signed16(b) - m.flag_c();
    put(m, flag::pv, s < -32768 || s > 32767);
}

// For 0x0F + 0x01 the low digits give 15 + 1 = 16, above 15, so H is set.
void halfcarry_add(Machine& m, int a, int b)
{
    put(m, flag::h, (a % 16) + (b % 16) > 15);
}

void halfcarry_adc(Machine& m, int a, int b)
{
    put(m, flag::h, (a % 16) + (b % 16) + m.flag_c() > 15);
}

void halfborrow_sub(Machine& m, int a, int b)
{
    put(m, flag::h, (a % 16) - (b % 16) < 0);
}

void halfborrow_sbc(Machine& m, int a, int b)
{
    put(m, flag::h, (a % 16) - (b % 16) - m.flag_c() < 0);
}

// The 16-bit half carry is the carry out of bit 11, hence the modulus 4096.
void halfcarry_add16(Machine& m, int a, int b)
{
    put(m, flag::h, (a % 4096) + (b % 4096) > 4095);
}

void halfcarry_adc16(Machine& m, int a, int b)
{
    put(m, flag::h, (a % 4096) + (b % 4096) + m.flag_c() > 4095);
}

void halfborrow_sbc16(Machine& m, int a, int b)
{
    put(m, flag::h, (a % 4096) - (b % 4096) - m.flag_c() < 0);
}

}   // namespace core
