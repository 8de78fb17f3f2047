/*
 * Turns the bytes at dis_addr into one line of text and fills the label table that the listing
 * builder reads. disasm_instruction decodes through decode_instruction. For a jump it cuts the
 * text at the target and appends a label name from disasm_label_ref. That function numbers each
 * new address in the order it is first seen and reuses the number when the address repeats.
 */
#include "disasm/listing_decoder.h"

#include "core/hex_text.h"
#include "disasm/instruction_text.h"

namespace disasm {

void Disassembler::clear_labels()
{
    dis_label_addrs.clear();
    label_numbers.clear();
}

std::string label_number_text(int n)
{
    std::string digits = std::to_string(n);
    // Pads to four digits only: 7 gives "0007", while 12345 stays "12345".
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

std::string disasm_label_ref(Disassembler& d, int address)
{
    // The number is count + 1 only when the address is new. A second jump to it gets the same
    // number and adds no table entry.
    auto [it, added] = d.label_numbers.try_emplace(address, d.dis_label_count() + 1);
    if (added) d.dis_label_addrs.push_back(address);
    return label_number_text(it->second);
}

std::string disasm_relative_label_ref(Disassembler& d, int e)
{
    e &= 0xFF;
    // Sign-extends the byte and adds the 2-byte instruction length. At dis_addr 0010h, e = FEh is
    // -2, which gives 0010h. No wrap is applied to the result.
    return disasm_label_ref(d, d.dis_addr + 2 + (e > 127 ? e - 256 : e));
}

void disasm_instruction(Disassembler& d)
{
    const auto byte_at = [&](int offset) {
        return d.dis_image[static_cast<std::uint16_t>(d.dis_addr + offset)];
    };
    const std::uint8_t b0 = byte_at(0), b1 = byte_at(1);
    DecodedInstruction decoded =
        decode_instruction(b0, b1, byte_at(2), byte_at(3), d.opt_unofficial);
    // The second encodings of LD (nn),HL and LD HL,(nn) are listed as data, so that the
    // source form assembles back to the same bytes.
    if (b0 == 0xED && (b1 == 0x63 || b1 == 0x6B)) decoded.text.clear();

    if (decoded.text.empty()) {
        const char* note = d.opt_unofficial ? (b0 == 0xDD   ? " ;DD NOP"
                                               : b0 == 0xFD ? " ;FD NOP"
                                               : b0 == 0xED ? " ;ED NOP NOP"
                                                            : " ;CB NOP NOP")
                                            : " ;UNRECOGNIZED";
        d.dis_text = ".DB " + core::asm_hex2(b0) + "H";
        d.dis_length = 1;
        // An index prefix alone is data; the bytes after it start the next instruction.
        if (b0 == 0xED || b0 == 0xCB) {
            d.dis_text += "," + core::asm_hex2(b1) + "H";
            d.dis_length = 2;
        }
        d.dis_text += note;
        return;
    }

    d.dis_length = decoded.length;
    switch (decoded.jump) {
    case JumpKind::none: d.dis_text = std::move(decoded.text); break;
    case JumpKind::absolute:
        // The decoder's text is cut at target_position, and "L" plus the label number takes the
        // place of the operand.
        d.dis_text = decoded.text.substr(0, decoded.target_position) + "L"
                     + disasm_label_ref(d, decoded.target);
        break;
    case JumpKind::relative:
        d.dis_text = decoded.text.substr(0, decoded.target_position) + "L"
                     + disasm_relative_label_ref(d, decoded.target);
        break;
    }
}

}   // namespace disasm
