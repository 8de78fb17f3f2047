#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic/compiler.h"
#include "platform/file_read.h"

// The phases and statement compilers shared between the compiler's files.
// Every bool-returning operation has shown its error when it returns false.
namespace basic {

using Words = std::vector<std::string>;

// Driver and output lines.
std::string compile_pass(CompilerState& st, const std::string& source_name,
                         const std::string& asm_name, const std::string& text);
std::string error_in_line(const CompilerState& st);
bool compile_error(CompilerState& st, const std::string& message);   // prefixed; false
void show_message(CompilerState& st, const std::string& text);       // as written
void add_warning(CompilerState& st, const std::string& text);
void emit_line(CompilerState& st, std::string_view text);
// One line made of the pieces, in order.
void emit_line(CompilerState& st, std::initializer_list<std::string_view> pieces);
void emit_instruction(CompilerState& st, std::string_view instruction);
// Each of the instructions as emit_instruction writes it.
void emit(CompilerState& st, std::initializer_list<std::string_view> instructions);
void emit_label_line(CompilerState& st, std::string_view label, std::string_view instruction);

// Source lines, includes and literals.
void clear_source_lines(CompilerState& st);
// Makes the lines of a text the compile keeps from now on.
void load_source_lines(CompilerState& st, std::string text);
// The main text's lines, the compile's first: false, after its box, for one of more
// lines than a source may have (the file at `path`), and then nothing is loaded.
bool load_main_source(CompilerState& st, const std::string& path, std::string_view text);
// The place of a scope's name in comp_scope_names, added when new.
std::uint32_t scope_place(CompilerState& st, const std::string& scope);
std::string working_text(std::string_view source);
bool expand_includes(CompilerState& st);
void clear_includes(CompilerState& st);
void load_includes(CompilerState& st);
// The comment lines put in front of every included file's own lines.
inline constexpr long include_banner_lines = 3;
// A file the source names, read within the folder the command reached when it lies
// beside the source (`path` is last_path and a bare name), else by its path.
platform::FileRead read_named_file(const CompilerState& st, const std::string& path,
                                   std::int64_t limit);
// An output of the compile written beside the source (`name` in last_path), within the
// folder the command reached (none: nothing is written); false with the reason in `why`.
// `written`, when given, receives the file written.
bool write_beside_source(const CompilerState& st, const std::string& name, std::string_view text,
                         std::string* why = nullptr, platform::HeldFile* written = nullptr);
bool read_include_bas(CompilerState& st, const std::string& path);
bool read_include_asm(CompilerState& st, const std::string& path);
bool tokenize_literals(CompilerState& st, std::string& line);
std::string restore_literals(const CompilerState& st, const std::string& text);
long resolve_literal(CompilerState& st, std::string& token);

// Declarations and allocation.
bool scan_declarations(CompilerState& st);
bool compile_declarations(CompilerState& st);
void clear_pending_dims(CompilerState& st);
void add_pending_dim(CompilerState& st, const std::string& name, BasicType type);
void add_placeholder_dim(CompilerState& st);
// Brings a Dim line into its normal form; false (error shown) for an empty list.
bool dim_normal_form(CompilerState& st, Words& words, std::string_view line_text);
bool allocate_variables(CompilerState& st);

// Code generation and dispatch.
bool generate_code(CompilerState& st);
bool expand_varaddr(CompilerState& st, std::string& line);
void emit_runtime_routines(CompilerState& st);
void write_debug_logs(CompilerState& st, bool pass2);
std::string dispatch_text(std::string_view text);   // cut after the first "Then"
bool compile_statement(CompilerState& st, Words& words, const std::string& line_text);
bool compile_if_line_statement(CompilerState& st, Words& words, const std::string& text);
bool is_proc_or_function(const CompilerState& st, const std::string& name);

// Declarative statements.
bool include_bas(CompilerState& st, std::string arguments);
bool include_asm(CompilerState& st, std::string arguments);
void clear_variables(CompilerState& st);
bool declare_variable(CompilerState& st, const std::string& name, BasicType type,
                      const std::string& scope);
void init_declared_variable(CompilerState& st, const std::string& name, BasicType type);
void emit_zero_fill(CompilerState& st, long offset, long bytes);
bool declare_constant(CompilerState& st, const std::string& name, std::string value);
bool define_parameter(CompilerState& st, const std::string& name, std::string value);
bool compile_asm_line(CompilerState& st, const std::string& line);
std::string normalize_asm_line(const std::string& text);

// Memory, port and bit statements.
// A port given as an Integer constant, checked to lie in 0 to 255.
bool port_number(CompilerState& st, const std::string& text, long& port);
bool compile_peek(CompilerState& st, const std::string& target, const std::string& peek);
bool compile_poke(CompilerState& st, const std::string& address, const std::string& value);
bool compile_get(CompilerState& st, const std::string& target, const std::string& get);
bool compile_put(CompilerState& st, const std::string& port, const std::string& value);
bool compile_setbit(CompilerState& st, const std::string& variable, const std::string& bit);
bool compile_resetbit(CompilerState& st, const std::string& variable, const std::string& bit);
bool compile_testbit(CompilerState& st, const std::string& target, const std::string& bit,
                     const std::string& variable);
bool compile_makebit(CompilerState& st, const std::string& target, const std::string& bit,
                     const std::string& flag);

// Typed operations, expressions and assignment.
// Marks a run-time routine, and the routines it calls, for the output.
bool use_routine(CompilerState& st, int flag);
// Two operands into the registers of the type: A and L, HL and DE, or the
// left pushed from BC:DE and the right in BC:DE; constants checked against it.
bool emit_load_pair(CompilerState& st, BasicType type, BasicType left_type, std::string left,
                    long left_ref, BasicType right_type, std::string right, long right_ref);
bool compile_conversion(CompilerState& st, const std::string& dest, const std::string& source,
                        const std::string& dest_scope, const std::string& source_scope);
bool compile_arithmetic(CompilerState& st, const std::string& dest, const std::string& left,
                        const std::string& op, const std::string& right);
// A free temporary of the type whose name occurs neither in exclusion nor in
// the live names; declared when none is free. Empty after an error.
std::string get_temp_variable(CompilerState& st, BasicType type, const std::string& exclusion);
std::string declare_temp_variable(CompilerState& st, BasicType type);
bool compile_expression(CompilerState& st, const std::string& text, std::string& result,
                        BasicType hint);
bool compile_assignment(CompilerState& st, const std::string& statement,
                        const std::string& target_scope);

bool compile_math_function(CompilerState& st, const std::string& dest, const std::string& call);

// Procedures, functions and calls.
// Position of the last procedure or function of that name, -1 for none.
template <typename T>
long last_named(const std::vector<T>& list, const std::string& name)
{
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i].name == name) return static_cast<long>(i);
    return -1;
}
bool compile_proc_header(CompilerState& st, const std::string& header);
bool compile_function_header(CompilerState& st, const std::string& header);
bool compile_exit(CompilerState& st);
bool compile_end_proc(CompilerState& st);
bool compile_end_function(CompilerState& st);
bool compile_call(CompilerState& st, const std::string& call);

// Print statement.
bool compile_print(CompilerState& st, const std::string& port_token, const std::string& items);
bool emit_print_value(CompilerState& st, long port, const std::string& operand);

// Logic operations and conditional statements.
bool compile_not(CompilerState& st, const std::string& result, const std::string& argument);
bool compile_logic_op(CompilerState& st, const std::string& result, const std::string& left,
                      const std::string& op, const std::string& right);
bool compile_compare(CompilerState& st, const std::string& a, const std::string& rel,
                     const std::string& b, const std::string& exit);
bool compile_while_flag(CompilerState& st, const std::string& flag);
bool compile_while_not_flag(CompilerState& st, const std::string& flag);
bool compile_while_compare(CompilerState& st, const std::string& a, const std::string& rel,
                           const std::string& b);
bool compile_wend(CompilerState& st);
void close_while(CompilerState& st);
void mark_while_of_for(CompilerState& st);
std::string innermost_while_end(const CompilerState& st);
bool compile_if_flag(CompilerState& st, const std::string& flag, const std::string& rest);
bool compile_if_not_flag(CompilerState& st, const std::string& flag, const std::string& rest);
bool compile_if_compare(CompilerState& st, const std::string& a, const std::string& rel,
                        const std::string& b, const std::string& rest);
bool compile_else(CompilerState& st);
bool compile_endif(CompilerState& st);
bool compile_single_line_if(CompilerState& st, const std::string& text);

// Loops, jumps and subroutines.
// The block levels are one-based and grow as deeper levels open.
template <typename T>
void set_level(std::vector<T>& levels, long depth, T value)
{
    if (levels.size() <= static_cast<std::size_t>(depth))
        levels.resize(static_cast<std::size_t>(depth) + 1);
    levels[static_cast<std::size_t>(depth)] = std::move(value);
}
template <typename T>
T level(const std::vector<T>& levels, long depth)
{
    return levels[static_cast<std::size_t>(depth)];
}
bool compile_for(CompilerState& st, const std::string& variable, const std::string& start,
                 const std::string& limit, const std::string& step);
bool compile_next(CompilerState& st, const std::string& variable);
bool compile_exit_for(CompilerState& st);
bool compile_goto(CompilerState& st, const std::string& target);
bool compile_gosub(CompilerState& st, const std::string& target);
bool compile_return(CompilerState& st);
bool compile_end(CompilerState& st);

// Warnings and reports.
bool warn_unused_variable(CompilerState& st, long number, long line, long further_names);
bool warn_unused_subroutine(CompilerState& st, bool used, long line);
bool warn_unused_procedure(CompilerState& st, bool used, long line);
bool warn_unused_function(CompilerState& st, bool used, long line);
void clear_var_comments(CompilerState& st);
void add_var_comment(CompilerState& st, const std::string& text);
void set_var_comment_index(CompilerState& st, long number);
void emit_var_comments(CompilerState& st);
void clear_user_variables_text(CompilerState& st);
void add_user_variable_row(CompilerState& st);
void count_instruction_usage(CompilerState& st);
void prepare_instruction_names(CompilerState& st);
void fill_instruction_names(CompilerState& st);
std::string format_columns(int w1, int w2, int w3, int w4, const std::string& f1,
                           const std::string& f2, const std::string& f3, const std::string& f4);

// Operand loads and stores (type none: the text is a constant).
bool emit_load_a(CompilerState& st, BasicType type, std::string text, long ref);
bool emit_load_l(CompilerState& st, BasicType type, std::string text, long ref);
bool emit_store_a(CompilerState& st, BasicType type, long ref);
bool emit_load_hl(CompilerState& st, BasicType type, std::string text, long ref);
bool emit_load_de(CompilerState& st, BasicType type, std::string text, long ref);
bool emit_store_hl(CompilerState& st, BasicType type, long ref);
bool emit_load_long(CompilerState& st, BasicType type, std::string text, long ref);
bool emit_store_long(CompilerState& st, BasicType type, long ref);

// Symbols, names and labels. A reference to an array element chosen by a
// variable is the element 0 distance times variable_index_ref plus the index
// variable's distance; any smaller reference is a plain distance.
inline constexpr long variable_index_ref = 100000;
// Positions (1-based) of the variables of that name in every scope, in order.
const std::vector<long>& variables_named(CompilerState& st, std::string_view name);
// The variable a name means in the current scope, 0 for none; find_variable
// also counts the use, which orders the variables.
long variable_in_scope(CompilerState& st, std::string_view name);
long find_variable(CompilerState& st, const std::string& name);
BasicType variable_type(CompilerState& st, const std::string& text);
long variable_ref(CompilerState& st, const std::string& text);
// Both of the above with one lookup.
std::pair<BasicType, long> variable_type_ref(CompilerState& st, const std::string& text);
// The same looked up in scope (the current scope when empty).
std::pair<BasicType, long> variable_type_ref(CompilerState& st, const std::string& text,
                                             const std::string& scope);
BasicType type_at_offset(const CompilerState& st, long offset);
long find_constant(const CompilerState& st, const std::string& name);
bool check_name_syntax(CompilerState& st, const std::string& name);
bool check_name_free(CompilerState& st, const std::string& name);
bool check_not_boolean(CompilerState& st, BasicType type, const std::string& text);
bool check_variable_declared(CompilerState& st, BasicType type, const std::string& text);
// True (error shown) for a Function call where only a variable or a constant
// is taken: the text would otherwise read an element beside the result.
bool check_not_call(CompilerState& st, const std::string& text);
std::string new_label(CompilerState& st);
std::string next_argument(std::string& list);

// Typed constants: true when valid, the text rewritten to its normalised form.
bool parse_boolean_const(CompilerState& st, std::string& text);
bool parse_short_const(CompilerState& st, std::string& text);
bool parse_integer_const(CompilerState& st, std::string& text);
bool parse_long_const(CompilerState& st, std::string& text);
bool parse_single_const(CompilerState& st, std::string& text);
bool parse_single_const_decl(CompilerState& st, std::string& text);
void format_single(std::string& text);
double parse_signed_literal16(const std::string& text);
double parse_signed_literal32(const std::string& text);

}   // namespace basic
