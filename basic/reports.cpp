/*
 * Builds the reports produced after compilation. These are the second-pass warnings about unused
 * declarations, the comments attached to variables sorted by variable number, a table of user
 * variables with their addresses, and a count of each Z80 mnemonic in comp_asm_text.
 * format_columns lays out every table row. The instruction count first turns comp_stat_mnemonics
 * into search keys, then strips them back to bare names for display. instruction_usage_text shows
 * real counts only after count_instruction_usage has set comp_stat_ready.
 */
#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <vector>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "core/hex_text.h"

namespace basic {

namespace {

// Listed alphabetically; a name's index here is also its index in comp_stat_mnemonics and
// comp_stat_counts.
constexpr const char* mnemonics[stat_mnemonic_count] = {
    "ADC",  "ADD",  "AND",  "BIT",  "CALL", "CCF",  "CP",  "CPD",  "CPDR", "CPI",  "CPIR", "CPL",
    "DAA",  "DEC",  "DI",   "DJNZ", "EI",   "EX",   "EXX", "HALT", "IM",   "IN",   "INC",  "IND",
    "INDR", "INI",  "INIR", "JP",   "JR",   "LD",   "LDD", "LDDR", "LDI",  "LDIR", "NEG",  "NOP",
    "OR",   "OTDR", "OTIR", "OUT",  "OUTD", "OUTI", "POP", "PUSH", "RES",  "RET",  "RETI", "RETN",
    "RL",   "RLA",  "RLC",  "RLCA", "RLD",  "RR",   "RRA", "RRC",  "RRCA", "RRD",  "RST",  "SBC",
    "SCF",  "SET",  "SLA",  "SRA",  "SRL",  "SUB",  "XOR"};

bool takes_operands(std::string_view m)
{
    // These keys get a trailing space, so CP does not also count CPL or CPIR lines, and EX does
    // not count EXX.
    static const char* with_operands[] = {"ADC", "ADD", "AND",  "BIT", "CALL", "CP",  "DEC", "DJNZ",
                                          "EX",  "IM",  "IN",   "INC", "JP",   "JR",  "LD",  "OR",
                                          "OUT", "POP", "PUSH", "RES", "RL",   "RLC", "RR",  "RRC",
                                          "RST", "SBC", "SET",  "SLA", "SRA",  "SRL", "SUB", "XOR"};
    return std::find(std::begin(with_operands), std::end(with_operands), m)
           != std::end(with_operands);
}

bool has_repeating_form(std::string_view m)
{
    // Each of these is a prefix of its repeating form, so its key ends in CRLF and LDI does not
    // count LDIR lines.
    return m == "CPD" || m == "CPI" || m == "IND" || m == "INI" || m == "LDD" || m == "LDI";
}

// Pass 2 only: a warning, and whether the declaration is compiled.
bool warn_unused(CompilerState& st, long line, const char* what)
{
    const bool skip = st.options.opt_skip_unused;
    const std::string middle = std::string(": Unused ") + what + (skip ? ". Not compiled: " : ": ");
    add_warning(st, "Line " + decimal(line) + middle + std::string(st.line(line).source) + crlf);
    return !skip;
}

}   // namespace

bool warn_unused_variable(CompilerState& st, long number, long line, long further_names)
{
    // Only the second pass warns, and only when further_names is zero. number is 1-based, and a
    // number with no use count is treated as unused.
    if (!st.comp_second_pass || further_names > 0) return true;
    const std::size_t i = static_cast<std::size_t>(number - 1);
    if (i < st.comp_var_use_counts.size() && st.comp_var_use_counts[i] > 0) return true;
    return warn_unused(st, line, "declaration");
}

bool warn_unused_subroutine(CompilerState& st, bool used, long line)
{
    // On the first pass, or for a used entry, this returns true without a warning.
    return !st.comp_second_pass || used || warn_unused(st, line, "subroutine");
}

bool warn_unused_procedure(CompilerState& st, bool used, long line)
{
    return !st.comp_second_pass || used || warn_unused(st, line, "procedure");
}

bool warn_unused_function(CompilerState& st, bool used, long line)
{
    return !st.comp_second_pass || used || warn_unused(st, line, "function");
}

void clear_var_comments(CompilerState& st)
{
    st.comp_var_comment_texts.clear();
    st.comp_var_comment_vars.clear();
}

void add_var_comment(CompilerState& st, const std::string& text)
{
    st.comp_var_comment_texts.push_back(text);
    st.comp_var_comment_vars.push_back(0);
}

void set_var_comment_index(CompilerState& st, long number)
{
    // Ties the text added last to a variable number; texts that are never tied keep 0.
    if (!st.comp_var_comment_vars.empty()) st.comp_var_comment_vars.back() = number;
}

void emit_var_comments(CompilerState& st)
{
    std::vector<std::size_t> order(st.comp_var_comment_texts.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so texts numbered 0 come first and texts with the same number keep the
    // order they were added in.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return st.comp_var_comment_vars[a] < st.comp_var_comment_vars[b];
    });
    for (std::size_t i : order) emit_line(st, st.comp_var_comment_texts[i]);
}

void clear_user_variables_text(CompilerState& st)
{
    st.comp_user_vars_text.clear();
}

void add_user_variable_row(CompilerState& st)
{
    // Reads the variable added last, so this must follow each push onto comp_vars.
    const Variable& v = st.comp_vars.back();
    st.comp_user_vars_text += format_columns(10, 10, 10, 10, v.name, type_word(v.type),
                                             core::hex4(st.comp_var_base + v.offset) + "H", v.scope)
                              + crlf;
}

std::string user_variables_text(const CompilerState& st)
{
    return format_columns(10, 10, 10, 10, "Name", "Type", "Address", "Scope") + crlf
           + std::string(40, '-') + crlf + st.comp_user_vars_text;
}

std::string format_columns(int w1, int w2, int w3, int w4, const std::string& f1,
                           const std::string& f2, const std::string& f3, const std::string& f4)
{
    const int widths[] = {w1, w2, w3, w4};
    const std::string* fields[] = {&f1, &f2, &f3, &f4};
    std::string row;
    long carry = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string& f = *fields[i];
        const long len = static_cast<long>(f.size());
        row += f;
        // A field that reaches its width gets one space, and its excess plus one is carried into
        // the next column, which is padded that much shorter so later columns line up again. With
        // widths 10 and 10, a 12-character first field carries 3, and a 1-character second field
        // then gets 6 spaces, ending at column 20.
        if (carry + len < widths[i]) {
            row += std::string(static_cast<std::size_t>(widths[i] - carry - len), ' ');
            carry = 0;
        } else {
            row += ' ';
            carry = carry + len - widths[i] + 1;
        }
    }
    // Trailing blanks are cut, and a row of blank fields becomes an empty string.
    const std::size_t end = row.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

void fill_instruction_names(CompilerState& st)
{
    for (int i = 0; i < stat_mnemonic_count; ++i) {
        std::string key = mnemonics[i];
        if (takes_operands(key)) key += ' ';
        else if (has_repeating_form(key)) key += crlf;
        st.comp_stat_mnemonics[static_cast<std::size_t>(i)] = key;
    }
}

void prepare_instruction_names(CompilerState& st)
{
    fill_instruction_names(st);
    for (std::string& key : st.comp_stat_mnemonics) {
        // Strips the space or CRLF that fill_instruction_names appended, leaving the names for
        // display.
        key.erase(std::remove_if(key.begin(), key.end(),
                                 [](char c) { return c == ' ' || c == '\r' || c == '\n'; }),
                  key.end());
    }
}

void count_instruction_usage(CompilerState& st)
{
    fill_instruction_names(st);
    st.comp_stat_total = 0;
    st.comp_stat_counts.fill(0);
    // One walk over the text: every TAB is checked against the names that
    // begin with the character after it. An occurrence of TAB + name begins
    // at a TAB and holds no other, so this counts what a search for each
    // name would.
    std::array<std::vector<std::size_t>, 256> by_first;
    for (std::size_t i = 0; i < st.comp_stat_mnemonics.size(); ++i)
        if (!st.comp_stat_mnemonics[i].empty())
            by_first[static_cast<unsigned char>(st.comp_stat_mnemonics[i][0])].push_back(i);
    const std::string_view text = st.comp_asm_text;
    // The p + 1 < size test stops at a TAB that ends the text, where no name can follow.
    for (std::size_t p = text.find('\t'); p != std::string_view::npos && p + 1 < text.size();
         p = text.find('\t', p + 1)) {
        for (std::size_t i : by_first[static_cast<unsigned char>(text[p + 1])])
            if (text.substr(p + 1).starts_with(st.comp_stat_mnemonics[i])) ++st.comp_stat_counts[i];
    }
    for (long count : st.comp_stat_counts) st.comp_stat_total += count;
    // The keys are stripped only after counting, because the search needs their space and CRLF
    // endings.
    prepare_instruction_names(st);
    st.comp_stat_ready = true;
}

std::string instruction_usage_text(CompilerState& st)
{
    // Before any count is made, the table still lists every name, each with a zero count.
    if (!st.comp_stat_ready) {
        prepare_instruction_names(st);
        st.comp_stat_counts.fill(0);
        st.comp_stat_total = 0;
    }
    std::string text = "Total: " + decimal(st.comp_stat_total) + " instructions used." + crlf
                       + std::string(40, '-') + crlf
                       + format_columns(15, 10, 0, 0, "Instruction", "Number", "", "") + crlf
                       + std::string(26, '-') + crlf;
    // Pass 0 lists the instructions with a nonzero count and pass 1 the unused ones, each in
    // alphabetical order.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < st.comp_stat_mnemonics.size(); ++i)
            if ((st.comp_stat_counts[i] > 0) == (pass == 0))
                text += format_columns(15, 10, 0, 0, st.comp_stat_mnemonics[i],
                                       decimal(st.comp_stat_counts[i]), "", "")
                        + crlf;
    return text;
}

}   // namespace basic
