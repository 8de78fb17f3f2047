/*
 * Keeps an ordered list of keyword words with no duplicates in any letter case, sends each new
 * word to a pane while the assembler editor window is open, and logs additions and refused
 * duplicates. fill_asm_keywords adds the fixed words below. close_asm_keyword_set then records how
 * many belong to the main set, after which additions are no longer logged as main ones, and the
 * log is either assembled or dropped.
 */
#include "asmedit/keyword_list.h"

#include "platform/plain_text.h"

namespace asmedit {
namespace {

// The 114 additions in their order; the outside assembler's SET repeats the mnemonic.
constexpr const char* words[] = {
    "LD",      "PUSH",    "POP",      "EX",   "EXX",      "LDI",      "LDIR",    "LDD",
    "LDDR",    "CPI",     "CPIR",     "CPD",  "CPDR",     "ADD",      "ADC",     "SUB",
    "SBC",     "AND",     "OR",       "XOR",  "CP",       "INC",      "DEC",     "DAA",
    "CPL",     "NEG",     "CCF",      "SCF",  "NOP",      "HALT",     "DI",      "EI",
    "IM",      "RLCA",    "RLA",      "RRCA", "RRA",      "RLC",      "RL",      "RRC",
    "RR",      "SLA",     "SRA",      "SRL",  "RLD",      "RRD",      "BIT",     "SET",
    "RES",     "JP",      "JR",       "DJNZ", "CALL",     "RET",      "RETI",    "RETN",
    "RST",     "IN",      "INI",      "INIR", "IND",      "INDR",     "OUT",     "OUTI",
    "OTIR",    "OUTD",    "OTDR",     "SLL",  "ORG",      "EQU",      "DB",      "DEFB",
    "DW",      "DEFW",    "DS",       "DEFS", "END",      "ADDINSTR", "AVSYM",   "BLOCK",
    "BSEG",    "CSEG",    "DSEG",     "NSEG", "XSEG",     "BYTE",     "CHK",     "CODES",
    "NOCODES", "#DEFINE", "#DEFCONT", "ECHO", "EJECT",    "#IFDEF",   "#IFNDEF", "#IF",
    "#ELSE",   "#ENDIF",  "EXPORT",   "FILL", "#INCLUDE", "LIST",     "NOLIST",  "LOCALLABELCHAR",
    "LSFIRST", "MSFIRST", "MODULE",   "PAGE", "NOPAGE",   "SET",      "SYM",     "TEXT",
    "TITLE",   "WORD",
};
static_assert(std::size(words) == 114);

}   // namespace

void AsmKeywordList::build_asm_keywords(const Pane& pane)
{
    clear_asm_keywords();
    fill_asm_keywords(pane);
}

void AsmKeywordList::fill_asm_keywords(const Pane& pane)
{
    for (const char* w : words) add_asm_keyword(pane, w);
}

void AsmKeywordList::add_asm_keyword(const Pane& pane, const std::string& word)
{
    // A word already present in any letter case is refused and logged as blocked, so the second
    // SET in the table never enters the list.
    if (find_asm_keyword(word) > 0) {
        asm_load_log += "keyword blocked (main): " + word + "\r\n";
        return;
    }
    m_words.push_back(word);
    if (window_open() && pane) pane(word);
    // Additions are logged only while m_main_count is zero; closing an empty list leaves it at
    // zero, so later additions are still logged.
    if (m_main_count == 0) asm_load_log_part += "keyword (main): " + word + "\r\n";
}

int AsmKeywordList::find_asm_keyword(std::string_view word) const
{
    const int n = asm_keyword_count();
    // Once the main set is closed, later additions are searched first.
    if (m_main_count > 0)
        for (int i = m_main_count + 1; i <= n; ++i)
            if (text::equals_ignore_case(m_words[static_cast<std::size_t>(i - 1)], word)) return i;
    for (int i = 1; i <= n; ++i)
        if (text::equals_ignore_case(m_words[static_cast<std::size_t>(i - 1)], word)) return i;
    return 0;
}

void AsmKeywordList::clear_asm_keywords()
{
    m_main_count = 0;
    m_words.clear();
    // The predefined labels are not cleared here; only close_asm_keyword_set empties them.
    asm_load_log.clear();
    asm_load_log_part.clear();
}

void AsmKeywordList::close_asm_keyword_set(int load_log_on)
{
    predefined_labels.clear();
    // The main count is the list's size at closing, so every index above it is a later addition.
    m_main_count = asm_keyword_count();
    if (load_log_on == 1) {
        if (!asm_load_log.empty()) asm_load_log_part += "\r\n";
        // The combined log lists the additions first, then a blank line, then the blocked words.
        asm_load_log = asm_load_log_part + asm_load_log;
        asm_load_log_part.clear();
    } else {
        asm_load_log.clear();
        asm_load_log_part.clear();
    }
}

void AsmKeywordList::resend_asm_keywords(const Pane& pane) const
{
    // Nothing is sent while the window is closed or the pane is empty, and the list itself is
    // never changed.
    for (const std::string& w : m_words)
        if (window_open() && pane) pane(w);
}

}   // namespace asmedit
