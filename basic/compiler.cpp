/*
 * Compiles a BASIC source into an assembler file through one shared CompilerState. compile_basic
 * runs compile_pass up to twice over a single copy of the source. Each pass resets the per-pass
 * state, loads the lines, then runs four phases in a fixed order and reports progress through host
 * callbacks. What pass 1 learns about used routines, procedures, functions, subs and the variable
 * base is carried into pass 2. Pass 2 then checks that the program fits in memory and writes the
 * .asm beside the source. Errors are shown through show_message, which maps a line inside an
 * included file back to that file's own numbering.
 */
#include "basic/compiler.h"

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "core/hex_text.h"
#include "platform/safe_file.h"

#include <algorithm>

namespace basic {

namespace {

// Room kept between the end of the code and the initial stack pointer; the
// run-time routines alone use up to 8 bytes of stack below their caller.
constexpr long min_stack_room = 64;

// An address as the assembler writes it, with a fifth digit past FFFFh.
std::string address_text(long v)
{
    std::string text = core::asm_hex4(v);
    // Past FFFFh the text is rebuilt from the bits above 16, with a leading zero of their two
    // digits dropped, followed by hex4 of the value.
    if (v > 0xFFFF) {
        std::string high = core::hex2(v >> 16);
        text = high.substr(high[0] == '0' ? 1 : 0) + core::hex4(v);
    }
    return text + "H";
}

void status(CompilerState& st, const std::string& percent)
{
    // Progress is reported only when the host has supplied a callback; the percent strings come
    // from the phase table in compile_pass.
    if (st.host.compile_status)
        st.host.compile_status("Compiling in progress...   " + percent + "%");
}

// Generated text per byte of source, rounded up: a statement line makes a few
// instruction lines. The run-time library comes on top.
constexpr std::size_t output_per_source_byte = 8;
constexpr std::size_t library_bytes = 64 * 1024;

// Most fields are reset on both passes. The used-flags of routines, procedures, functions and
// subs, and the variable base, are reset only in pass 1, so pass 2 compiles with what pass 1
// found.
void reset_pass_state(CompilerState& st, std::size_t source_size)
{
    const bool pass1 = !st.comp_second_pass;
    st.comp_asm_text.clear();
    st.comp_asm_file = {};
    st.comp_out_lines.clear();
    st.comp_out_total = 0;
    // For example, a 1000-byte source reserves 1000 * 8 + 65536 = 73536 entries up front.
    st.comp_out_lines.reserve(source_size * output_per_source_byte + library_bytes);
    st.comp_label_counter = 0;
    if (pass1) st.comp_routine_used.fill(false);
    st.comp_user_names.clear();
    st.comp_scope.clear();
    st.comp_conditional_return = false;
    st.comp_var_bytes = 0;
    st.comp_while_depth = st.comp_for_depth = st.comp_if_depth = 0;
    st.comp_consts.clear();
    st.comp_literals.clear();
    st.comp_temp_names.clear();
    st.comp_temp_types.clear();
    st.comp_temp_first_free = 1;
    st.comp_temp_expr_names.clear();
    st.comp_procs.clear();
    st.comp_funcs.clear();
    st.comp_subs.clear();
    if (pass1) {
        st.comp_proc_used.clear();
        st.comp_func_used.clear();
        st.comp_sub_used.clear();
    }
    st.comp_in_proc = st.comp_in_function = false;
    st.comp_after_end = false;
    st.compile_error_line = 0;
    st.compile_error_include_line = 0;
    if (pass1) st.comp_var_base = default_var_base;
    st.comp_ramend_defined = 0;
    clear_user_variables_text(st);
    clear_variables(st);
    st.compile_warnings.clear();
}

// Refuses a program whose variables run below address 0, or (with_code) whose
// code would run into its variables or stack: it would overwrite itself when
// it runs.
bool check_memory_fit(CompilerState& st, bool with_code)
{
    // The stack grows down from just below the variables. For example, a base of F000h with 100h
    // bytes of variables gives a stack top of EF00h; code ending at EEE0h plus the 64 bytes of
    // room reaches EF20h, so the program is refused.
    const long stack_top = st.comp_var_base - st.comp_var_bytes;
    std::string message;
    if (stack_top < 0) {
        message = "The variables need " + decimal(st.comp_var_bytes)
                  + " bytes, more than the memory below the variable base "
                  + core::asm_hex4(st.comp_var_base) + "H holds.";
    } else if (with_code && st.host.code_end) {
        std::optional<long> end = st.host.code_end(st.comp_asm_text);
        if (end && *end + min_stack_room > stack_top) {
            message = "The program code ends at " + address_text(*end);
            // An end above 10000h means the code would wrap past the top of the 16-bit address
            // space.
            if (*end > 0x10000) message += ", past the end of the memory at FFFFH,";
            message += " and leaves no room for the stack below the variables at "
                       + core::asm_hex4(stack_top) + "H. ";
            // A higher RAMEND helps only while there is memory above it.
            message += *end <= 0x10000 && st.comp_var_base < default_var_base
                           ? "Set a higher RAMEND or make the program smaller."
                           : "Make the program smaller.";
        }
    }
    if (message.empty()) return true;
    st.comp_cur_line = st.comp_include_end_line.empty() ? 1 : st.comp_include_end_line[0];
    show_message(st, "Program structure error!" + std::string(crlf) + message);
    return false;
}

}   // namespace

std::string error_in_line(const CompilerState& st)
{
    std::string source;
    if (st.comp_cur_line >= 1 && st.comp_cur_line <= st.comp_line_count())
        source = st.comp_lines[static_cast<std::size_t>(st.comp_cur_line - 1)].source;
    std::string where = decimal(st.comp_cur_line);
    // A line of an included file is named by that file and its own number,
    // as the user finds it in the file.
    const auto& ends = st.comp_include_end_line;
    for (std::size_t i = 1; i < ends.size() && st.comp_cur_line > ends[0]; ++i) {
        if (st.comp_cur_line > ends[i]) continue;
        const long own = st.comp_cur_line - ends[i - 1] - include_banner_lines;
        if (own >= 1)
            where = decimal(own) + " of the included file " + st.comp_include_paths[i - 1];
        break;
    }
    return "Error in line " + where + ":" + crlf + source + crlf;
}

void show_message(CompilerState& st, const std::string& text)
{
    // While compiling, literals in the lines are tokenized, so they are put back before the user
    // sees the text.
    std::string shown = st.compiling ? restore_literals(st, text) : text;
    st.shown_messages.push_back(shown);
    if (st.host.error_box) st.host.error_box(shown);
}

bool compile_error(CompilerState& st, const std::string& message)
{
    show_message(st, error_in_line(st) + message);
    return false;
}

void add_warning(CompilerState& st, const std::string& text)
{
    st.compile_warnings += text;
}

void update_warnings_box(CompilerState& st)
{
    if (st.host.show_warnings_box)
        st.host.show_warnings_box(!st.compile_warnings.empty() && st.options.opt_show_warnings);
}

void emit_line(CompilerState& st, std::string_view text)
{
    st.comp_out_lines.push_back(text);
}

void emit_line(CompilerState& st, std::initializer_list<std::string_view> pieces)
{
    st.comp_out_lines.push_back(pieces);
}

void emit_instruction(CompilerState& st, std::string_view instruction)
{
    st.comp_out_lines.push_back({"\t", instruction});
}

void emit(CompilerState& st, std::initializer_list<std::string_view> instructions)
{
    for (std::string_view l : instructions) emit_instruction(st, l);
}

void emit_label_line(CompilerState& st, std::string_view label, std::string_view instruction)
{
    st.comp_out_lines.push_back({label, ":\t", instruction});
}

platform::FileRead read_named_file(const CompilerState& st, const std::string& path,
                                   std::int64_t limit)
{
    // A name in the source's folder, or in a folder below or beside it, is walked from
    // the folder the command reached, never from that folder's path again.
    const std::string& folder = st.options.last_path;
    // The path must be strictly longer than last_path and start with it. The remainder is then
    // opened relative to the folder handle the command reached; any other path is read directly.
    if (st.options.folder && !folder.empty() && path.size() > folder.size()
        && path.compare(0, folder.size(), folder) == 0)
        return platform::read_regular_file_at(st.options.folder.folder(),
                                              path.substr(folder.size()), limit, folder);
    return platform::read_regular_file(path, limit);
}

bool write_beside_source(const CompilerState& st, const std::string& name, std::string_view text,
                         std::string* why, platform::HeldFile* written)
{
    // Only within the folder the command reached: its path is never walked again.
    if (!st.options.folder) {
        if (why) *why = st.options.last_path + " was not reached; nothing is written there.";
        return false;
    }
    platform::WrittenFile file;
    // The file is written through the reached folder handle, never by reopening last_path.
    if (!platform::write_output_in(st.options.folder.folder(), st.options.last_path, name, text,
                                   why, nullptr, &file))
        return false;
    if (written) *written = file.file;
    return true;
}

std::string compile_pass(CompilerState& st, const std::string& source_name,
                         const std::string& asm_name, const std::string& text)
{
    reset_pass_state(st, text.size());
    if (!load_main_source(st, st.options.last_path + source_name, text)) {
        st.compile_error_line = 1;
        return {};
    }
    const bool pass2 = st.comp_second_pass;
    struct Phase {
        bool (*run)(CompilerState&);
        const char* pass1;
        const char* pass2;
    };
    const Phase phases[] = {{expand_includes, "5", "55"},
                            {scan_declarations, "10", "60"},
                            {compile_declarations, "15", "65"},
                            {generate_code, "45", "95"}};
    bool ok = true;
    // The phases must run in this order: includes are expanded before declarations are scanned,
    // and declarations are compiled before code is generated. The first failure stops the pass.
    for (const Phase& p : phases) {
        // Before any code: clearing variables that cannot exist would not end.
        if (!p.run(st)
            || (pass2 && p.run == compile_declarations && !check_memory_fit(st, false))) {
            ok = false;
            break;
        }
        status(st, pass2 ? p.pass2 : p.pass1);
    }
    // Only after generate_code is the code's end known, so the full check with code runs here.
    if (ok && pass2) ok = check_memory_fit(st, true);
    if (!ok) {
        st.compile_error_line = st.comp_cur_line > st.comp_line_count() ? 1 : st.comp_cur_line;
        if (st.compile_error_line < 1) st.compile_error_line = 1;
        return {};
    }
    // A successful pass 1 only sets the flag and returns an empty result; compile_basic then
    // starts pass 2.
    if (!pass2) {
        st.comp_second_pass = true;
        return {};
    }
    count_instruction_usage(st);
    const std::string path = st.options.last_path + asm_name;
    // The file ends in a line end; the text stays without it for its readers.
    st.comp_asm_text += crlf;
    std::string why;
    platform::HeldFile file;
    const bool written = write_beside_source(st, asm_name, st.comp_asm_text, &why, &file);
    if (written) st.comp_asm_file = file;
    // Removes the two characters added above, whether or not the write succeeded.
    st.comp_asm_text.resize(st.comp_asm_text.size() - 2);
    if (!written) {
        st.comp_cur_line = st.comp_line_count() + 1;
        show_message(st, "The file " + path + " could not be written.\r\n" + why);
        st.compile_error_line = 1;
        return {};
    }
    return "The compilation process was successful." + std::string(crlf) + "Total "
           + decimal(st.comp_out_count()) + " lines of assembler source generated." + crlf
           + "Output saved as " + path;
}

std::string include_path(std::string_view last_path, std::string_view name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    // For example, last_path "/src/" and name "lib\\a.bas" give "/src/lib/a.bas"; a name that
    // starts with "/" is returned unchanged.
    if (path.starts_with('/')) return path;
    return std::string(last_path) + path;
}

std::string compiled_asm_name(const std::string& file_name)
{
    std::string name = file_name;
    // For example, "Demo.BAS" becomes "Demo.asm", while "x.txt" becomes "x.txt.asm".
    if (name.size() >= 4 && to_lower(name.substr(name.size() - 4)) == ".bas")
        name.resize(name.size() - 4);
    return name + ".asm";
}

void compile_basic(CompilerState& st, const std::string& file_name, const std::string& source_text,
                   std::string& result)
{
    const std::string name = compiled_asm_name(file_name);
    st.shown_messages.clear();
    st.compiling = true;
    st.comp_second_pass = false;
    // Both passes make their lines of this one copy.
    st.comp_main_text = source_text;
    result = compile_pass(st, file_name, name, st.comp_main_text);
    status(st, "50");
    // comp_second_pass becomes true only after pass 1 has succeeded, so a failed pass 1 skips pass
    // 2.
    if (st.comp_second_pass) result = compile_pass(st, file_name, name, st.comp_main_text);
    status(st, "100");
    st.compiling = false;
    // After an error, warnings are dropped so the warnings box is hidden.
    if (st.compile_error_line > 0) st.compile_warnings.clear();
    update_warnings_box(st);

    const auto& ends = st.comp_include_end_line;
    // Nothing more is done when there are no includes or the error lies in the main text.
    // Otherwise the error line is mapped to its included file with the same arithmetic as
    // error_in_line.
    if (ends.empty() || st.compile_error_line <= ends[0] || ends[0] <= 0) return;
    for (std::size_t i = 1; i < ends.size(); ++i) {
        if (st.compile_error_line > ends[i]) continue;
        st.compile_error_include_line = st.compile_error_line - ends[i - 1] - include_banner_lines;
        const std::string& path = st.comp_include_paths[i - 1];
        // An included BASIC file is handed to the host so the editor can show it at that line. An
        // included assembler file can only be named in a message.
        if (path.size() >= 4 && to_lower(path.substr(path.size() - 4)) == ".bas") {
            if (st.host.show_include_file)
                st.host.show_include_file(path, st.compile_error_include_line);
        } else {
            show_message(st, "The syntax error is in the included file with assembler code:"
                                 + std::string(crlf) + path + crlf + "in the line number "
                                 + decimal(st.compile_error_include_line) + "!");
        }
        return;
    }
}

}   // namespace basic
