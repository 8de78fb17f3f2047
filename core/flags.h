#pragma once

#include <cstdint>

#include "core/machine.h"

// The single-flag rules: the reference the ALU's flag tables and operations are
// tested against, one flag at a time.
namespace core {

// Single-flag rules. Each writes exactly its one flag; set_xf and set_yf write
// only while opt_unofficial is not 0.
void set_zf(Machine& m, int v);
void set_sf(Machine& m, int v);
void set_sf16(Machine& m, int v);
void set_xf(Machine& m, int v);
void set_yf(Machine& m, int v);
void set_parity(Machine& m, int v);
void overflow_add(Machine& m, int a, int b);
void overflow_adc(Machine& m, int a, int b);
void overflow_sub(Machine& m, int a, int b);
void overflow_sbc(Machine& m, int a, int b);
void overflow_adc16(Machine& m, int a, int b);
void overflow_sbc16(Machine& m, int a, int b);
void halfcarry_add(Machine& m, int a, int b);
void halfcarry_adc(Machine& m, int a, int b);
void halfborrow_sub(Machine& m, int a, int b);
void halfborrow_sbc(Machine& m, int a, int b);
void halfcarry_add16(Machine& m, int a, int b);
void halfcarry_adc16(Machine& m, int a, int b);
void halfborrow_sbc16(Machine& m, int a, int b);

}   // namespace core
