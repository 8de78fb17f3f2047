#pragma once

#include "core/hex_text.h"
#include "shell/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Intel HEX: the record checksum, the reader of whole files into a 64K image
// and the writer of memory images.
namespace shell {

struct HexImage {
    std::vector<std::uint8_t> hex_image = std::vector<std::uint8_t>(0x10000, 0);
    int size = 0;   // highest address written plus one
};

using core::hex_checksum;

// Records 00, 01, 02 and 04 are read, 03 and 05 skipped; the first fault ends
// the read with its message and line number. A file without a data byte is
// refused too. The text is never changed on disk.
Result<HexImage> read_intel_hex(std::string_view text);
Result<HexImage> load_intel_hex(const std::string& path);

// Memory 0000h up to and including `last` as data records of up to sixteen
// bytes (all-zero records left out except the one holding `last`), then the
// end record; CR LF after every line.
std::string intel_hex_text(const std::uint8_t* memory, int last);

}   // namespace shell
