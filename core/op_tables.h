#pragma once

#include <array>
#include <cstdint>

// Length and T-states of every opcode of every prefix space: the executors take
// them from here, and the tests hold the executors to them.
namespace core {

namespace op {
constexpr std::uint8_t valid = 1;        // an instruction of this space
constexpr std::uint8_t unofficial = 2;   // runs only while opt_unofficial is on
constexpr std::uint8_t flow = 4;         // may set PC other than by its length
}  // namespace op

struct OpInfo {
    std::uint8_t length = 0;    // bytes PC advances, prefixes included (0 for HALT)
    std::uint8_t t = 0;         // T-states; for a branch, when not taken
    std::uint8_t t_taken = 0;   // T-states of a branch taken or a block step repeated
    std::uint8_t kind = 0;      // bits of namespace op
};

using OpTable = std::array<OpInfo, 256>;

extern const OpTable main_ops;       // unprefixed; the four prefix bytes are not valid
extern const OpTable cb_ops;         // CB xx
extern const OpTable ed_ops;         // ED xx
extern const OpTable index_ops;      // DD xx and FD xx; DD CB is in index_cb_ops
extern const OpTable index_cb_ops;   // DD CB d xx and FD CB d xx, by xx

}  // namespace core
