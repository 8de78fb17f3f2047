#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Protected source lines: ";protected:" followed by one scrambled byte per byte
// of the plain line. The key position runs on from line to line, so a writer
// and a reader that start from reset() must see the protected lines in the same
// order. Header-only so that the BASIC compiler (the writer) and the assembler
// (the reader) share it without linking each other.
namespace assembler {

inline constexpr std::string_view protected_prefix = ";protected:";
inline constexpr std::string_view crypt_start_text = ";crypt_start";
inline constexpr std::string_view crypt_stop_text = ";crypt_stop";

// Writes the line that opens a stretch of protected compiler output through
// the compiler's own line writer.
template <typename EmitLine>
void crypt_start_mark(EmitLine emit_line)
{
    emit_line(std::string(crypt_start_text));
}

namespace scrambling {

// Stands for a tab inside the scrambling.
inline constexpr unsigned tab_code = 0x0E;
inline constexpr unsigned max_key = 12;

// For each key, a character c scrambles to c + k (a tab counting as tab_code),
// wrapping past 255. A scrambled line end would split the line when it is
// read, and a plain SO would meet the scrambled tab; those few characters
// take, in order, the codes that no other character gets (the slots of CR,
// LF and the tab's own code), so every byte but CR and LF reads back and
// every line written by the plain addition still reads the same. CR and LF
// themselves never stand inside a line and have no scrambled form.
struct Codes {
    std::array<std::array<std::uint8_t, 256>, max_key + 1> scrambled{};
    std::array<std::array<std::uint8_t, 256>, max_key + 1> plain{};
};

constexpr bool is_line_end(unsigned c)
{
    return c == '\n' || c == '\r';
}

constexpr Codes make_codes()
{
    Codes t;
    for (unsigned k = 0; k <= max_key; ++k) {
        std::array<bool, 256> taken{};
        taken['\n'] = taken['\r'] = true;
        std::array<unsigned, 256> left{};
        unsigned left_count = 0;
        for (unsigned c = 0; c < 256; ++c) {
            t.plain[k][c] = static_cast<std::uint8_t>((c - k) & 0xFF);   // never written
            if (is_line_end(c)) continue;
            const unsigned x = ((c == '\t' ? tab_code : c) + k) & 0xFF;
            if (taken[x]) {
                left[left_count++] = c;
                continue;
            }
            taken[x] = true;
            t.scrambled[k][c] = static_cast<std::uint8_t>(x);
        }
        unsigned x = 0;
        for (unsigned i = 0; i < left_count; ++i) {
            while (taken[x]) ++x;
            taken[x] = true;
            t.scrambled[k][left[i]] = static_cast<std::uint8_t>(x);
        }
        for (unsigned c = 0; c < 256; ++c)
            if (!is_line_end(c)) t.plain[k][t.scrambled[k][c]] = static_cast<std::uint8_t>(c);
    }
    return t;
}

inline constexpr Codes codes = make_codes();

}   // namespace scrambling

class Scrambler {
public:
    void crypt_reset() { m_pos = 0; }
    int position() const { return m_pos; }

    // The protected form of a plain line, or the line itself when no_crypt is set
    // (the developer switch that keeps compiler output readable).
    std::string crypt_line(std::string_view text, bool no_crypt = false)
    {
        if (no_crypt) return std::string(text);
        std::string out(protected_prefix);
        for (char ch : text) {
            const auto& row = scrambling::codes.scrambled[next_key()];
            out += static_cast<char>(row[static_cast<unsigned char>(ch)]);
        }
        return out;
    }

    // The plain form of a protected line; any other line comes back unchanged
    // and leaves the key position alone.
    std::string decrypt_line(std::string_view text)
    {
        if (text.substr(0, protected_prefix.size()) != protected_prefix) return std::string(text);
        std::string out;
        out.reserve(text.size() - protected_prefix.size());
        for (char ch : text.substr(protected_prefix.size())) {
            const auto& row = scrambling::codes.plain[next_key()];
            out += static_cast<char>(row[static_cast<unsigned char>(ch)]);
        }
        return out;
    }

    // Moves the key position on as decrypt_line would, without making the plain text.
    void pass_over(std::string_view text)
    {
        if (text.substr(0, protected_prefix.size()) != protected_prefix) return;
        m_pos = static_cast<int>(
            (static_cast<std::size_t>(m_pos) + text.size() - protected_prefix.size())
            % keys.size());
    }

private:
    static constexpr std::array<unsigned, 31> keys = {3,  7, 1, 9, 4, 6,  2, 8, 5, 11, 3,
                                                      1,  7, 2, 9, 4, 12, 6, 1, 5, 8,  3,
                                                      10, 2, 7, 4, 1, 9,  6, 3, 5};

    unsigned next_key()
    {
        const unsigned k = keys[static_cast<std::size_t>(m_pos)];
        m_pos = m_pos == 30 ? 0 : m_pos + 1;
        return k;
    }

    int m_pos = 0;
};

}   // namespace assembler
