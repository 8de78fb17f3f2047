#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// The output terminal's text: every byte sent to its port, of which only the last
// megabyte is held, so that a program may print for ever. Appending costs the same
// whatever was sent before: the front is cut off in large pieces, rarely.
class OutputTail {
public:
    static constexpr std::size_t kept = std::size_t{1} << 20;
    static constexpr std::size_t slack = kept / 4;   // held at most: kept + slack

    void push_back(char byte)
    {
        m_text.push_back(byte);
        ++m_total;
        if (m_text.size() >= kept + slack) m_text.erase(0, m_text.size() - kept);
    }
    void append(std::string_view bytes)
    {
        for (char b : bytes) push_back(b);
    }
    void clear()
    {
        m_text.clear();
        m_total = 0;
    }

    // The bytes held, oldest first.
    const std::string& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }
    bool empty() const { return m_total == 0; }
    // Bytes received since the last clear; those before text() were dropped.
    std::uint64_t total() const { return m_total; }
    bool dropped() const { return m_total > m_text.size(); }

private:
    std::string m_text;
    std::uint64_t m_total = 0;
};

}   // namespace shell
