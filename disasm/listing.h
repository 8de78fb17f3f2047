#pragma once

#include "disasm/listing_decoder.h"

#include <functional>
#include <string>

// The listing disassembler: bytes 0 to dis_size - 1 of the image become a listing
// in two passes. Pass 1 decodes every instruction and collects jump and call
// targets; pass 2 puts each label's name in front of the instruction at its
// address and appends the list of labels.
//
//   disasm::Disassembler d;  d.dis_image = ...;  d.dis_size = 13;
//   std::string lst = disasm::disassemble_listing(d, disasm::ListingForm::listing);
//   std::string src = disasm::disassemble_listing(d, disasm::ListingForm::source);
//
// Lines end in CR LF. The label table stays filled until the next run.
namespace disasm {

enum class ListingForm {
    listing,   // rows with number, address and opcode bytes (.lst)
    source,    // label and instruction only, an assembler source (.asm)
};

// Progress of a run that is not silent: `show` gets the two progress texts
// ("Performing pass 1.", "Line  12"), `yield` lets the event loop run after each
// row of pass 1. Both may be empty.
struct ListingProgress {
    std::function<void(const std::string& line1, const std::string& line2)> show;
    std::function<void()> yield;
};

std::string disassemble_listing(Disassembler& d, ListingForm form,
                                const ListingProgress* progress = nullptr);

}   // namespace disasm
