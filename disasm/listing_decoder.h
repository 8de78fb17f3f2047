#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Decodes the disassembler's own image one instruction at a time for a listing:
// jump and call targets become generated label names ("JP L0007", "JR L0003"),
// collected in a label table; bytes that form no instruction become a data line
// (".DB 0EDH,4CH ;UNRECOGNIZED"), so every address decodes to something.
namespace disasm {

struct Disassembler {
    std::array<std::uint8_t, 0x10000> dis_image{};
    // Image bytes to list, counted from address 0 (0 to 65536).
    int dis_size = 0;
    bool opt_unofficial = true;   // decode the undocumented forms

    int dis_addr = 0;       // start of the instruction to decode
    std::string dis_text;   // decoded text
    int dis_length = 0;     // its size in bytes, 1 to 4

    // Label n (from 1) targets dis_label_addrs[n - 1], in order of discovery.
    // Addresses are kept as computed: a relative jump near either end of the
    // address space may target below 0 or above FFFFh.
    std::vector<int> dis_label_addrs;
    std::unordered_map<int, int> label_numbers;   // address -> label number

    int dis_label_count() const { return static_cast<int>(dis_label_addrs.size()); }
    void clear_labels();
};

// Decodes the instruction at dis_addr into dis_text and dis_length, appending
// new jump targets to the label table. Reads at most dis_addr..dis_addr + 3,
// and addresses past FFFFh wrap to 0000h as the processor's fetch does.
void disasm_instruction(Disassembler& d);

// Number of the label of address, made when new: "0007". Numbers past 9999 keep
// all their digits ("10000"), so no two labels share a name.
std::string disasm_label_ref(Disassembler& d, int address);
// The same for the target of a relative jump at dis_addr with displacement e.
std::string disasm_relative_label_ref(Disassembler& d, int e);

// "0007" for 7: four digits with leading zeros, more only when needed.
std::string label_number_text(int n);

}   // namespace disasm
