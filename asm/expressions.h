#pragma once

#include "asm/assembler.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Operand expressions: labels, number literals, "$"/"PC", + - * / \ and the
// prefixes "upper ", "high ", "low ". No parentheses; "+" and "-" bind loosest,
// then "*", then "/", then "\". Undefined or unusable values are invalid_number.
namespace assembler {

// Symbols in definition order with a hashed index; names are unique.
class SymbolTable {
public:
    explicit SymbolTable(std::vector<Symbol>& symbols) : m_symbols(symbols) {}
    // Position 1..count of the symbol named `name` in upper case, 0 for none.
    int find_label(std::string_view name) const;
    int append(std::string name, int line, std::int32_t value);   // its position
    // Appends an upper-case name unless it is there already; 0 when it was.
    int append_new(const std::string& name, int line, std::int32_t value);
    void reserve(std::size_t n);
    // Frees the index once no name is looked up any more; the symbols stay.
    void release_index() { std::vector<Slot>().swap(m_slots); }
    Symbol& at(int position) { return m_symbols[static_cast<std::size_t>(position - 1)]; }
    const Symbol& at(int position) const
    {
        return m_symbols[static_cast<std::size_t>(position - 1)];
    }

private:
    // Open addressing over symbol positions: one array, no node per name.
    std::size_t slot_of(std::string_view name, std::uint32_t hash) const;
    static std::uint32_t hash_of(std::string_view name);

    std::vector<Symbol>& m_symbols;
    // While every name begins like a source label, a text that begins with a
    // digit, "$", "%" or the like can be no label and skips the lookup.
    bool m_label_like_names = true;
    struct Slot {
        std::uint32_t hash = 0;   // compared before the name
        int position = 0;         // 0 empty
    };
    std::vector<Slot> m_slots;   // size a power of two
};

// Value of an expression with the location counter at pc. Division and
// remainder by zero, quotients outside 32 bits and a text over the operator
// limit are invalid_number.
std::int32_t eval_expression(std::string_view text, const SymbolTable& symbols, std::int32_t pc);

// Each operator is one level of recursion: a text with more operators than
// any real operand holds is refused before it can exhaust the stack.
inline constexpr long max_operators = 256;
bool expression_too_long(std::string_view text);
std::string expression_too_long_message();

// "-" for negatives, the magnitude in upper-case hex without leading zeros, "h".
std::string hex_with_h(std::int64_t value);

// 1 + the commas of the list that stand outside strings.
int count_list_items(std::string_view list);

}   // namespace assembler
