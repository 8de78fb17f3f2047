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

class Scrambler {
public:
    void crypt_reset() { m_pos = 0; }
    int position() const { return m_pos; }

    // The protected form of a plain line, or the line itself when no_crypt is set
    // (the developer switch that keeps compiler output readable).
    std::string crypt_line(std::string_view text, bool no_crypt = false)
    {
        if (no_crypt)
            return std::string(text);
        std::string out(protected_prefix);
        for (char ch : text) {
            unsigned c = static_cast<unsigned char>(ch);
            if (c == '\t')
                c = tab_code;
            out += static_cast<char>((c + next_key()) & 0xFF);   // wraps: still reversible
        }
        return out;
    }

    // The plain form of a protected line; any other line comes back unchanged
    // and leaves the key position alone.
    std::string decrypt_line(std::string_view text)
    {
        if (text.substr(0, protected_prefix.size()) != protected_prefix)
            return std::string(text);
        std::string out;
        out.reserve(text.size() - protected_prefix.size());
        for (char ch : text.substr(protected_prefix.size())) {
            const unsigned d = (static_cast<unsigned char>(ch) - next_key()) & 0xFF;
            out += d == tab_code ? '\t' : static_cast<char>(d);
        }
        return out;
    }

private:
    // Stands for a tab inside the scrambling; plain source text has no SO. It
    // lies above CR, so no scrambled tab or printable character (a code of 14
    // or more plus a key of 1 to 12) can become a line end.
    static constexpr unsigned tab_code = 0x0E;
    static constexpr std::array<unsigned, 31> keys = {3, 7, 1, 9, 4, 6, 2, 8, 5, 11, 3,
                                                      1, 7, 2, 9, 4, 12, 6, 1, 5, 8, 3,
                                                      10, 2, 7, 4, 1, 9, 6, 3, 5};

    unsigned next_key()
    {
        const unsigned k = keys[static_cast<std::size_t>(m_pos)];
        m_pos = m_pos == 30 ? 0 : m_pos + 1;
        return k;
    }

    int m_pos = 0;
};

}  // namespace assembler
