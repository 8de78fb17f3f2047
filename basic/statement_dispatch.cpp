/*
 * Matches one tokenized BASIC statement against an ordered series of token patterns and hands it
 * to the compile routine of the first pattern that fits. compile_statement handles a full line.
 * compile_if_line_statement handles the statement after Then and accepts only the shared groups:
 * memory, port, bit, assignment, jump, call and print forms. Each shared group returns nullopt
 * when nothing matched, so the caller goes on to its next test, or returns the compile result,
 * which ends the search. Tokens are read from index 1 and an empty token marks the end of the
 * statement, so tests such as t[4].empty() fix the exact token count.
 */
#include <optional>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

namespace basic {

namespace {

using namespace std::string_view_literals;

// True when t starts with p; a t shorter than p never matches, because compare then sees strings
// of different lengths.
bool begins(const std::string& t, std::string_view p)
{
    return t.compare(0, p.size(), p) == 0;
}

// The size test must come first: without it t.size() - e.size() would wrap round to a huge start
// position, and compare would throw out_of_range.
bool ends(const std::string& t, std::string_view e)
{
    return t.size() >= e.size() && t.compare(t.size() - e.size(), e.size(), e) == 0;
}

bool is_one_of(std::string_view t, std::initializer_list<std::string_view> words)
{
    for (std::string_view w : words)
        if (t == w) return true;
    return false;
}

// Operators accepted between the two operands of While and If; each must be a whole token and
// match exactly.
const std::initializer_list<std::string_view> comparisons = {"<>", "=", ">", ">=", "<", "<="};

// Tests 8 to 18 of the dispatch order, shared by both dispatchers; nullopt
// when none of them applies.
std::optional<bool> memory_port_bit_or_assignment(CompilerState& st, Words& t)
{
    // Peek must be tested before the catch-all assignment below, since `x = Peek(a)` also has '='
    // as its second token.
    if (t[2] == "="sv && begins(t[3], "Peek(") && ends(t[3], ")") && t[4].empty())
        return compile_peek(st, t[1], t[3]);
    // Poke, Put, SetBit and ResetBit take two arguments, the first token carrying its trailing
    // comma, as in `Poke a, b`.
    if (t[1] == "Poke"sv && ends(t[2], ",") && !t[3].empty() && t[4].empty())
        return compile_poke(st, t[2], t[3]);
    if (t[2] == "="sv && begins(t[3], "Get(") && ends(t[3], ")") && t[4].empty())
        return compile_get(st, t[1], t[3]);
    if (t[1] == "Put"sv && ends(t[2], ",") && !t[3].empty() && t[4].empty())
        return compile_put(st, t[2], t[3]);
    if (t[1] == "SetBit"sv && ends(t[2], ",") && !t[3].empty() && t[4].empty())
        return compile_setbit(st, t[2], t[3]);
    if (t[1] == "ResetBit"sv && ends(t[2], ",") && !t[3].empty() && t[4].empty())
        return compile_resetbit(st, t[2], t[3]);
    // TestBit and MakeBit spread their two arguments over two tokens, such as `TestBit(v,` and
    // `3)`, so exactly five tokens are required.
    if (t[2] == "="sv && begins(t[3], "TestBit(") && ends(t[3], ",") && ends(t[4], ")")
        && t[5].empty())
        return compile_testbit(st, t[1], t[3], t[4]);
    if (t[2] == "="sv && begins(t[3], "MakeBit(") && ends(t[3], ",") && ends(t[4], ")")
        && t[5].empty())
        return compile_makebit(st, t[1], t[3], t[4]);
    if (t[2] == "="sv && t[3] == "Not"sv && !t[4].empty() && t[5].empty())
        return compile_not(st, t[1], t[4]);
    // A binary logic operator sits in the fourth token, as in `x = a And b`, with exactly one
    // operand token on each side.
    if (t[2] == "="sv && is_one_of(t[4], {"And", "Or", "Xor", "Nor", "Nand", "Nxor"})
        && !t[5].empty() && t[6].empty())
        return compile_logic_op(st, t[1], t[3], t[4], t[5]);
    // Any other `name = value` falls to plain assignment, with the tokens from the name onward
    // joined back into text.
    if (t[2] == "="sv && !t[3].empty()) return compile_assignment(st, join_tokens_from(t, 1), "");
    return std::nullopt;
}

// Tests 29 to 32 (and 33 and 37 after Then), the jumps allowed after Then.
std::optional<bool> jumps_and_exits(CompilerState& st, Words& t, bool after_then)
{
    if (t[1] == "Next"sv && !t[2].empty() && t[3].empty()) return compile_next(st, t[2]);
    if (t[1] == "Exit"sv && t[2] == "For"sv && t[3].empty()) return compile_exit_for(st);
    if (t[1] == "Goto"sv && !t[2].empty() && t[3].empty()) return compile_goto(st, t[2]);
    if (t[1] == "Gosub"sv && !t[2].empty() && t[3].empty()) return compile_gosub(st, t[2]);
    // Return and Exit are only taken here after Then; on a full line compile_statement tests them
    // itself further down.
    if (after_then) {
        if (t[1] == "Return"sv && t[2].empty()) {
            // compile_return runs with comp_conditional_return set; the flag is cleared again once
            // that call succeeds.
            st.comp_conditional_return = true;
            if (!compile_return(st)) return false;
            st.comp_conditional_return = false;
            return true;
        }
        if (t[1] == "Exit"sv && t[2].empty()) return compile_exit(st);
    }
    return std::nullopt;
}

std::optional<bool> calls_print_and_assignment(CompilerState& st, Words& t, const std::string& text)
{
    if (t[1] == "Call"sv && !t[2].empty()) return compile_call(st, join_tokens_from(t, 2));
    if (t[1] == "Print"sv && ends(t[2], ",") && !t[3].empty())
        return compile_print(st, t[2], join_tokens_from(t, 3));
    // A bare procedure or function name used as a statement becomes a call with its remaining
    // tokens wrapped in parentheses, so `Beep 1, 2` is compiled as `Beep(` plus the joined tokens
    // plus `)`.
    if (is_proc_or_function(st, t[1]))
        return compile_call(st, t[1] + "(" + join_tokens_from(t, 2) + ")");
    // Counting ` = ` in the raw text catches an assignment whose value spans several tokens; a
    // text with more than one occurrence stays unmatched here.
    if (count_occurrences(text, " = ") == 1)
        return compile_assignment(st, join_tokens_from(t, 1), "");
    return std::nullopt;
}

}   // namespace

// Keeps the text up to and including the first `Then`, so `If a = 1 Then b = 2` gives `If a = 1
// Then`; without Then the text is returned whole.
std::string dispatch_text(std::string_view text)
{
    const std::size_t p = text.find("Then");
    return std::string(p == std::string_view::npos ? text : text.substr(0, p + 4));
}

// Linear search by exact name, procedures before functions.
bool is_proc_or_function(const CompilerState& st, const std::string& name)
{
    for (const Procedure& p : st.comp_procs)
        if (p.name == name) return true;
    for (const Function& f : st.comp_funcs)
        if (f.name == name) return true;
    return false;
}

bool compile_statement(CompilerState& st, Words& t, const std::string& line_text)
{
    // dim_normal_form runs first and can reject the line; every test below reads t after it.
    if (!dim_normal_form(st, t, line_text)) return false;
    // Dim initializes its variables only on the second pass; the first pass accepts the line
    // without emitting anything. The name token may hold several names separated by `, `.
    if (t[1] == "Dim"sv && t[3] == "As"sv && type_code(t[4]) != BasicType::none && t[5].empty()) {
        if (st.comp_second_pass)
            for (const std::string& name : split_on(t[2], ", "))
                init_declared_variable(st, name, type_code(t[4]));
        return true;
    }
    // Include and Const lines are accepted here with no code emitted.
    if ((t[1] == "Include"sv || t[1] == "IncludeASM"sv) && !t[2].empty()) return true;
    if (t[1] == "Const"sv && t[3] == "="sv && !t[4].empty() && t[5].empty()) return true;
    if ((t[1] == "#define"sv || t[1] == "Define"sv) && t[3] == "="sv && !t[4].empty()
        && t[5].empty())
        return define_parameter(st, t[2], t[4]);
    if (begins(t[1], "ASM:")) return compile_asm_line(st, join_tokens_from(t, 1));
    if (auto r = memory_port_bit_or_assignment(st, t)) return *r;
    if (t[1] == "While"sv && !t[2].empty() && t[3].empty()) return compile_while_flag(st, t[2]);
    if (t[1] == "While"sv && t[2] == "Not"sv && !t[3].empty() && t[4].empty())
        return compile_while_not_flag(st, t[3]);
    if (t[1] == "While"sv && is_one_of(t[3], comparisons) && !t[4].empty() && t[5].empty())
        return compile_while_compare(st, t[2], t[3], t[4]);
    if (t[1] == "Wend"sv && t[2].empty()) return compile_wend(st);
    if (t[1] == "If"sv && t[3] == "Then"sv)
        return compile_if_flag(st, t[2], join_tokens_from(t, 4));
    if (t[1] == "If"sv && t[2] == "Not"sv && t[4] == "Then"sv)
        return compile_if_not_flag(st, t[3], join_tokens_from(t, 5));
    if (t[1] == "If"sv && is_one_of(t[3], comparisons) && t[5] == "Then"sv)
        return compile_if_compare(st, t[2], t[3], t[4], join_tokens_from(t, 6));
    if (t[1] == "Else"sv && t[2].empty()) return compile_else(st);
    if (t[1] == "Endif"sv && t[2].empty()) return compile_endif(st);
    // For takes either exactly six tokens or eight ending in Step and a value; without Step, t[8]
    // is empty and is passed to compile_for as the step.
    if (t[1] == "For"sv && t[3] == "="sv && t[5] == "To"sv
        && ((!t[6].empty() && t[7].empty()) || (t[7] == "Step"sv && !t[8].empty() && t[9].empty())))
        return compile_for(st, t[2], t[4], t[6], t[8]);
    // Jumps are shared with the Then form, but with after_then false Return and Exit fall through
    // to the tests below.
    if (auto r = jumps_and_exits(st, t, false)) return *r;
    if (t[1] == "Return"sv && t[2].empty()) return compile_return(st);
    if (t[1] == "End"sv && t[2].empty()) return compile_end(st);
    if (t[1] == "Proc"sv && !t[2].empty()) return compile_proc_header(st, t[2]);
    if (t[1] == "Function"sv && !t[2].empty()) return compile_function_header(st, t[2]);
    if (t[1] == "Exit"sv && t[2].empty()) return compile_exit(st);
    if (t[1] == "End"sv && t[2] == "Proc"sv && t[3].empty()) return compile_end_proc(st);
    if (t[1] == "End"sv && t[2] == "Function"sv && t[3].empty()) return compile_end_function(st);
    // Calls, Print and multi-token assignments come last, so every keyword form above wins over
    // them.
    if (auto r = calls_print_and_assignment(st, t, line_text)) return *r;
    // An empty line compiles to nothing and is accepted.
    if (t[1].empty()) return true;
    return compile_error(st, "Syntax error.");
}

// Unlike a full line, an empty statement after Then is a syntax error, and any other unmatched
// form gets its own message.
bool compile_if_line_statement(CompilerState& st, Words& t, const std::string& text)
{
    if (auto r = memory_port_bit_or_assignment(st, t)) return *r;
    if (auto r = jumps_and_exits(st, t, true)) return *r;
    if (auto r = calls_print_and_assignment(st, t, text)) return *r;
    if (t[1].empty()) return compile_error(st, "Syntax error.");
    return compile_error(st, "Invalid statement in IF THEN line.");
}

}   // namespace basic
