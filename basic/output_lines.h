#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The lines of the generated file, kept as the file's text (each line ended by
// CR LF) with the start of every line: a program makes tens of thousands of
// lines, and a string apiece would cost more than compiling them.
namespace basic {

class OutputLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;

        const_iterator(const OutputLines* lines, std::size_t i) : m_lines(lines), m_i(i) {}
        std::string_view operator*() const { return (*m_lines)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_i;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }

    private:
        const OutputLines* m_lines;
        std::size_t m_i;
    };

    void push_back(std::string_view line)
    {
        m_starts.push_back(static_cast<std::uint32_t>(m_text.size()));
        m_text += line;
        m_text += "\r\n";
    }
    // Appends one line made of the pieces, in order.
    void push_back(std::initializer_list<std::string_view> pieces)
    {
        m_starts.push_back(static_cast<std::uint32_t>(m_text.size()));
        for (std::string_view p : pieces) m_text += p;
        m_text += "\r\n";
    }
    // Line i becomes text; the lines after it move along.
    void replace(std::size_t i, std::string_view text)
    {
        const std::size_t old_size = (*this)[i].size();
        m_text.replace(m_starts[i], old_size, text);
        for (std::size_t k = i + 1; k < m_starts.size(); ++k)
            m_starts[k] = static_cast<std::uint32_t>(m_starts[k] - old_size + text.size());
    }
    // Room for this many bytes of lines. Pages of a large block that are never
    // written cost nothing, so a generous guess is cheaper than growing.
    void reserve(std::size_t bytes)
    {
        m_text.reserve(bytes);
        m_starts.reserve(bytes / 16);
    }
    // Empties the lines and keeps the storage for the next pass.
    void clear()
    {
        m_text.clear();
        m_starts.clear();
    }

    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_text.size();
        return std::string_view(m_text).substr(m_starts[i], end - m_starts[i] - 2);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // Every line, each followed by CR LF.
    const std::string& text() const { return m_text; }
    // The same text moved out, without a copy; no line is left.
    std::string take_text()
    {
        std::string all = std::move(m_text);
        m_text.clear();
        m_starts.clear();
        return all;
    }

private:
    std::string m_text;
    std::vector<std::uint32_t> m_starts;
};

}   // namespace basic
