/*
 * Turns the prepared BASIC lines into Z80 assembler text. generate_code emits the IX and SP setup
 * and then walks each source line. It echoes the line as a comment, emits its scope label,
 * rewrites VarAddr references into addresses and passes the words to compile_statement. It then
 * fills in the SP line, checks for open While, For and If blocks, and appends the used runtime
 * routines and a protected stretch. On the second pass it keeps the joined text in comp_asm_text.
 * write_debug_logs writes developer tables beside the source.
 */
#include "asm/protected_lines.h"
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "basic/runtime_library.h"
#include "core/hex_text.h"
#include "platform/safe_file.h"

namespace basic {

namespace {

std::string cell(const std::string& text, std::size_t width)
{
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    // Text is cut or padded to width and then closed by " |": "abc" at width 5 gives "abc   |".
    return t + " |";
}

std::string cell_wide(const std::string& text)
{
    // The cell is at least 50 wide, and longer text is never cut.
    return cell(text, std::max<std::size_t>(50, text.size()));
}

std::string cell_number(long long n, std::size_t width)
{
    return cell(decimal(n), width);
}

// Developer tables: a failed write only loses the table.
void write_table(const CompilerState& st, const std::string& file, const std::string& text)
{
    write_beside_source(st, file, text);
}

std::string address_table(const CompilerState& st)
{
    std::string t = cell("#", 6) + cell_wide("xlistingline") + crlf + std::string(60, '-') + crlf;
    for (long i = 1; i <= st.comp_out_count(); ++i)
        t +=
            cell_number(i, 6)
            + cell_wide(replace_all(std::string(st.comp_out_lines[static_cast<std::size_t>(i - 1)]),
                                    "\t", std::string(8, ' ')))
            + crlf;
    return t;
}

bool structure_error(CompilerState& st, const char* message)
{
    st.comp_cur_line = st.comp_include_end_line.empty() ? 1 : st.comp_include_end_line[0];
    show_message(st, "Program structure error!" + std::string(crlf) + message);
    return false;
}

}   // namespace

bool generate_code(CompilerState& st)
{
    emit_instruction(st, "LD IX," + core::hex4_0x(st.comp_var_base));
    // This index is kept so that the SP line can be filled in once comp_var_bytes is known.
    const std::size_t sp_line = st.comp_out_lines.size();
    emit_instruction(st, "LD SP,");
    emit_line(st, "; User code start");
    st.comp_scope = "global";
    st.comp_label_lines.clear();
    // Each scope-opening label maps to the numbers of the lines that open it, and the map is
    // complete before the first statement compiles.
    for (long n = 1; n <= st.comp_line_count(); ++n)
        if (const std::string& label = st.scope_open_of(st.line(n)); !label.empty())
            st.comp_label_lines[label].push_back(n);
    Words words;
    for (long n = 1; n <= st.comp_line_count(); ++n) {
        st.comp_cur_line = n;
        const SourceLine& line = st.line(n);
        const std::string& scope_open = st.scope_open_of(line);
        // The scope changes only from "global", and only once comp_after_end is set.
        if (st.comp_scope == "global" && st.comp_after_end && !scope_open.empty())
            st.comp_scope = scope_open;
        emit_line(st, {"; ", decimal(n), ": ", line.source});
        if (!scope_open.empty()) emit_label_line(st, st.label_of(line), "");
        // A blank line compiles to nothing (every procedure and function has a name).
        if (line.text.empty()) continue;
        // Copied only where VarAddr rewrites it.
        std::string expanded;
        const bool rewritten = line.text.find("VarAddr") != std::string::npos;
        if (rewritten) {
            expanded = line.text;
            if (!expand_varaddr(st, expanded)) return false;
        }
        const std::string_view text = rewritten ? std::string_view(expanded) : line.text;
        split_words(text, words);
        if (!compile_statement(st, words, dispatch_text(text))) return false;
    }
    // SP is put below the variables: a base of 61440 with 288 bytes gives 61152.
    st.comp_out_lines.replace(sp_line,
                              "\tLD SP," + core::hex4_0x(st.comp_var_base - st.comp_var_bytes));
    // Only the first open block found is reported, checked in this order: While, then For, then
    // If.
    if (st.comp_while_depth > 0) return structure_error(st, "Wend is missing.");
    if (st.comp_for_depth > 0) return structure_error(st, "Next is missing.");
    if (st.comp_if_depth > 0) return structure_error(st, "Endif is missing.");
    emit_line(st, "; End of user code");
    emit_instruction(st, "HALT");
    emit_runtime_routines(st);
    emit_line(st, "; End of listing");
    emit_instruction(st, ".END");

    st.comp_out_total = static_cast<long>(st.comp_out_lines.size());
    write_debug_logs(st, st.comp_second_pass);
    // Only the second pass's text becomes the file: the lines joined by CR LF,
    // a protected stretch with nothing inside left out. The last line end goes,
    // and its room stays for the file's last line end.
    if (st.comp_second_pass) {
        const std::string empty_stretch = std::string(assembler::crypt_start_text) + crlf
                                          + std::string(assembler::crypt_stop_text) + crlf;
        st.comp_asm_text = replace_all(st.comp_out_lines.take_text(), empty_stretch, "");
        st.comp_asm_text.resize(st.comp_asm_text.size() - 2);
    }
    return true;
}

bool expand_varaddr(CompilerState& st, std::string& line)
{
    // The search works from the last "VarAddr" back. Each replacement is a hex address with no
    // "VarAddr" in it, so the next rfind finds an earlier one.
    for (std::size_t p = line.rfind("VarAddr"); p != std::string::npos; p = line.rfind("VarAddr")) {
        const std::size_t open = line.find('(', p);
        const std::size_t close = line.find(')', p);
        // The "(" must follow "VarAddr", whose 7 letters are counted here, and a ")" must come
        // after it.
        if (open != p + 7 || close == std::string::npos || close < open)
            return compile_error(st, "Syntax error in 'VarAddr'. Improper use of parentheses.");
        std::string ref = line.substr(p, close - p + 1);
        // In "VarAddr(A(2))" the first ")" closes the index, so the reference is extended by the
        // ")" that follows it.
        if (count_occurrences(ref, "(") == 2 && close + 1 < line.size() && line[close + 1] == ')')
            ref += ')';
        // The 8 characters of "VarAddr(" and the final ")" are dropped, leaving "A(2)".
        const std::string operand = ref.substr(8, ref.size() - 9);
        if (variable_type(st, operand) == BasicType::none)
            return compile_error(st,
                                 "Error in 'VarAddr'. Incorrect variable name: '" + operand + "'.");
        const long offset = variable_ref(st, operand);
        // An element chosen by a variable has no address known when compiling.
        if (offset >= variable_index_ref)
            return compile_error(st,
                                 "Error in 'VarAddr'. The index of an array element must be "
                                 "a constant: '"
                                     + operand + "'.");
        // Every identical reference in the line is replaced at once by the base plus the
        // variable's offset.
        line = replace_all(line, ref, core::hex4_0x(st.comp_var_base + offset));
    }
    return true;
}

void emit_runtime_routines(CompilerState& st)
{
    // Routines are numbered from 1 to routine_count, and comp_routine_used is indexed by that
    // number.
    for (int k = 1; k <= routine_count; ++k)
        if (st.comp_routine_used[static_cast<std::size_t>(k)])
            for (const std::string& l : runtime_routine_text(k)) emit_line(st, l);
    // The start and stop marks are emitted back to back, with nothing between them.
    assembler::crypt_start_mark([&st](const std::string& line) { emit_line(st, line); });
    emit_line(st, std::string(assembler::crypt_stop_text));
}

void write_debug_logs(CompilerState& st, bool pass2)
{
    if (!st.options.dev_debug_files) return;
    // The first pass writes only the address table, under its own pass1 name.
    if (!pass2) {
        write_table(st, "z80_debug_adr_log_pass1.txt", address_table(st));
        return;
    }
    write_table(st, "z80_debug_adr_log.txt", address_table(st));
    std::string lines = cell("xlinelabel2", 16) + cell("xlinelabel1", 11)
                        + cell("xlinelabelscope", 16) + cell("xlinija", 50)
                        + cell_wide("xlinijafull") + crlf + std::string(153, '-') + crlf;
    for (const SourceLine& l : st.comp_lines)
        lines += cell(st.scope_open_of(l), 16) + cell(st.label_of(l), 11) + cell(st.scope_of(l), 16)
                 + cell(std::string(l.text), 50) + cell_wide(std::string(l.source)) + crlf;
    write_table(st, "z80_debug_lin_log.txt", lines);
    std::string decl = cell("declpreparebrj", 14) + cell("declpreparescp", 14)
                       + cell("declprepareime", 14) + cell("declpreparetip", 14)
                       + cell("declprepareuse", 14) + cell("xpromused", 9) + crlf
                       + std::string(91, '-') + crlf;
    for (std::size_t i = 0; i < st.comp_dims.size(); ++i) {
        const PendingDim& d = st.comp_dims[i];
        // Use counts are read at the variable number the first pass gave the entry, and show 0
        // past the end of the counts.
        const std::size_t v = static_cast<std::size_t>(st.comp_dim_var_base) + i;
        const long uses = v < st.comp_var_use_counts.size() ? st.comp_var_use_counts[v] : 0;
        // Before any scores exist, the score shows 0.
        const long score = i < st.comp_dim_scores.size() ? st.comp_dim_scores[i] : 0;
        decl += cell_number(d.line, 14) + cell(d.scope, 14) + cell(d.name, 14)
                + cell(type_word(d.type), 14) + cell_number(score, 14) + cell_number(uses, 9)
                + crlf;
    }
    write_table(st, "z80_debug_declaration_optim_log.txt", decl);
}

}   // namespace basic
