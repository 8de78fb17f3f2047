#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basic/basic_type.h"
#include "basic/keyword_table.h"
#include "basic/output_lines.h"
#include "core/app_identity.h"
#include "platform/file_read.h"
#include "platform/path_walk.h"

// The state of one BASIC compilation: what the phases build in each pass and
// what pass 1 leaves for pass 2. One plain value; the BASIC editor owns one and
// reads the reports from it after compile_basic.
namespace basic {

// The settings the compiler reads, passed in by the caller.
struct CompileOptions {
    std::string app_title{core::app_title};
    std::string app_version{core::app_version};
    std::string clock_text = "4.0MHz";
    std::string last_path;   // folder of the source, ending in a path separator
    // The folder of the source as its command reached it with its save, held open: the
    // files named beside the source (includes) are read and the outputs written within
    // it, never by `last_path` again. None: no output is written.
    platform::ReachedFolder folder;
    bool opt_show_warnings = true;
    bool opt_optimize_variables = true;
    bool opt_skip_unused = false;
    bool opt_init_variables = false;
    bool allow_byte_temp_results = true;   // "Complex Expressions - Allow Byte Temp Results"
    bool dev_debug_files = false;
    bool dev_debug_comments = false;
};

// What the compiler asks of its surroundings. Every member may be empty.
struct CompilerHost {
    std::function<void(const std::string& text)> error_box;        // message box, error style
    std::function<void(const std::string& text)> compile_status;   // progress text
    std::function<void(bool visible)> show_warnings_box;
    // Shows an included BASIC file in the second editor with that line marked.
    std::function<void(const std::string& path, long line)> show_include_file;
    // End address (one past the last byte) of the code the assembler makes of
    // the generated text, when it assembles; lets the compiler refuse a program
    // whose code would reach its variables or stack.
    std::function<std::optional<long>(const std::string& asm_text)> code_end;
};

// One line of the source with its includes: a few words, never strings of its own.
// Both texts look into the texts the compile holds (CompilerState::comp_main_text and
// comp_texts) or, where a phase rewrote them, into its store of rewritten lines; a file
// of bare line ends must not cost a hundred times its size.
struct SourceLine {
    std::string_view source;   // as written, leading TABs removed
    std::string_view text;     // working text: comment removed, literals tokenised
    std::uint32_t label = 0;   // 1 + its place in comp_line_labels; 0 for no label
    std::uint32_t scope = 0;   // the scope in force when it begins, in comp_scope_names
};

struct LineLabel {
    std::string label;        // generated label of a labelled line
    std::string scope_open;   // the label as written
};

// How a procedure's argument passes: copied in (ByVal), in and back out (ByRef),
// or only back out (ByRefOut).
enum class ArgMode { by_val, by_ref, by_ref_out };

struct Procedure {
    std::string name;
    std::string label;
    int arg_count = 0;
    std::array<std::string, 5> arg_names;
    std::array<BasicType, 5> arg_types{};
    std::array<ArgMode, 5> arg_modes{};
};

struct Function {
    std::string name;
    BasicType type = BasicType::none;   // of the result
    std::string label;
    int arg_count = 0;
    std::array<std::string, 5> arg_names;
    std::array<BasicType, 5> arg_types{};
};

struct Subroutine {
    std::string scope;   // the label as written
    std::string label;   // generated label of its line
};

struct PendingDim {
    std::string name;   // empty for a placeholder
    BasicType type = BasicType::none;
    std::string scope;
    long line = 0;
};

struct Variable {
    std::string name;
    BasicType type = BasicType::none;
    long offset = 0;   // from IX, always negative
    long length = 0;   // element count of an array, 0 for a plain variable
    std::string scope;
};

struct Constant {
    std::string name;
    std::string value;
    std::string scope;
    bool is_text = false;   // a text constant, else a number
};

inline constexpr int routine_flag_count = 100;
inline constexpr int routine_count = 26;
inline constexpr long default_var_base = 65280;
inline constexpr int stat_mnemonic_count = 67;

// Hash of the short names the compiler looks up many times per line: cheap
// to compute, and usable with a string_view so a lookup copies nothing.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept
    {
        std::size_t h = 14695981039346656037ull;
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
};
template <typename T>
using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

struct CompilerState {
    CompileOptions options;
    CompilerHost host;
    KeywordTable keywords = standard_keyword_table();

    bool compiling = false;
    bool comp_second_pass = false;
    long comp_cur_line = 0;
    OutputLines comp_out_lines;
    long comp_out_total = 0;   // lines the last pass wrote
    std::string comp_asm_text;
    // The compiled source's file as the last compilation wrote it, for the steps and
    // windows that take it; none when it wrote none.
    platform::HeldFile comp_asm_file;
    long compile_error_line = 0;
    long compile_error_include_line = 0;
    std::string compile_warnings;
    std::vector<std::string> shown_messages;   // every box text of the last compilation

    // Source lines, 1-based through line(). Their texts stay where they are put: a
    // deque never moves its elements.
    std::vector<SourceLine> comp_lines;
    std::string comp_main_text;                // read once for both passes
    std::deque<std::string> comp_texts;        // each include and its banner
    std::deque<std::string> comp_line_store;   // blocks of the lines a phase rewrote
    std::vector<LineLabel> comp_line_labels;
    std::vector<std::string> comp_scope_names;   // element 0 the empty scope
    NameMap<std::uint32_t> comp_scope_places;
    std::vector<std::string> comp_include_paths;
    // Each include's text as read (an ASM include's lines behind "ASM:"), its lines
    // not yet made; the banner before it is made from its path.
    std::vector<std::string> comp_include_texts;
    std::vector<long> comp_include_end_line;   // element 0: last line of the main text
    std::int64_t comp_source_bytes = 0;        // the main text's and the includes' so far
    std::int64_t comp_source_lines = 0;        // the same in lines, as numbered
    // The most lines of a source with its includes: the source bound's (lower in a test,
    // where a million lines would take too long to compile row by row).
    std::int64_t comp_line_limit = *platform::source_bound.line_limit;
    // Lines by their written label, in order; made at the start of code generation.
    NameMap<std::vector<long>> comp_label_lines;
    std::vector<std::string> comp_literals;

    // Declarations.
    std::vector<Procedure> comp_procs;
    std::vector<Function> comp_funcs;
    std::vector<Subroutine> comp_subs;
    std::vector<bool> comp_proc_used;   // kept from pass 1, by position
    std::vector<bool> comp_func_used;
    std::vector<bool> comp_sub_used;
    std::string comp_scope;
    bool comp_after_end = false;
    bool comp_conditional_return = false;
    bool comp_in_proc = false;
    bool comp_in_function = false;
    std::vector<PendingDim> comp_dims;
    long comp_dim_var_base = 0;
    std::vector<long> comp_dim_scores;

    // Variables and constants.
    long comp_var_base = default_var_base;
    long comp_ramend_defined = 0;   // RAMEND of this pass's first Define, 0 before it
    long comp_var_bytes = 0;
    std::vector<Variable> comp_vars;
    // Positions (1-based) of the variables of each name, for the lookups;
    // covers the first comp_var_indexed entries of comp_vars.
    NameMap<std::vector<long>> comp_var_index;
    std::size_t comp_var_indexed = 0;
    std::vector<std::uint8_t> comp_var_use_counts;   // pass-1 numbering, kept for pass 2
    long comp_var_first_new = 0;
    long comp_var_last_new = 0;
    std::vector<Constant> comp_consts;
    std::vector<std::pair<std::string, std::string>> comp_user_names;   // name, scope
    long comp_label_counter = 0;

    // Blocks and temporaries of the statements that loop, branch and compute.
    long comp_while_depth = 0;
    long comp_for_depth = 0;
    long comp_if_depth = 0;
    // Per open level, index 0 unused; levels of closed blocks stay until reused.
    std::vector<std::string> comp_while_start_labels;
    std::vector<std::string> comp_while_end_labels;
    std::vector<bool> comp_while_of_for;   // the level is the test of a For loop
    std::vector<std::string> comp_if_else_labels;
    std::vector<std::string> comp_if_end_labels;
    std::vector<bool> comp_if_else_seen;
    std::vector<std::string> comp_for_loop_labels;
    std::vector<std::string> comp_for_exit_labels;
    std::vector<std::string> comp_for_vars;
    std::vector<std::string> comp_for_steps;
    std::vector<long> comp_for_while_depths;   // While depth inside the level
    std::vector<bool> comp_for_guards;         // the step may pass the type's end
    std::vector<std::string> comp_temp_names;
    std::vector<BasicType> comp_temp_types;
    long comp_temp_first_free = 1;
    std::string comp_temp_expr_names;

    std::array<bool, routine_flag_count + 1> comp_routine_used{};

    // Reports.
    std::vector<std::string> comp_var_comment_texts;
    std::vector<long> comp_var_comment_vars;
    std::string comp_user_vars_text;
    std::array<std::string, stat_mnemonic_count> comp_stat_mnemonics;
    std::array<long, stat_mnemonic_count> comp_stat_counts{};
    long comp_stat_total = 0;
    bool comp_stat_ready = false;

    long comp_line_count() const { return static_cast<long>(comp_lines.size()); }
    SourceLine& line(long n) { return comp_lines[static_cast<std::size_t>(n - 1)]; }
    const SourceLine& line(long n) const { return comp_lines[static_cast<std::size_t>(n - 1)]; }
    // A rewritten line's text, kept for the rest of the pass: appended to a block
    // within its room, so the texts kept before stay where they are.
    std::string_view keep(std::string_view text)
    {
        if (comp_line_store.empty()
            || comp_line_store.back().capacity() - comp_line_store.back().size() < text.size())
            comp_line_store.emplace_back().reserve(std::max<std::size_t>(text.size(), 64 * 1024));
        std::string& block = comp_line_store.back();
        const std::size_t at = block.size();
        block.append(text);
        return std::string_view(block).substr(at);
    }
    const std::string& label_of(const SourceLine& l) const
    {
        return l.label == 0 ? no_text : comp_line_labels[l.label - 1].label;
    }
    const std::string& scope_open_of(const SourceLine& l) const
    {
        return l.label == 0 ? no_text : comp_line_labels[l.label - 1].scope_open;
    }
    const std::string& scope_of(const SourceLine& l) const
    {
        return l.scope < comp_scope_names.size() ? comp_scope_names[l.scope] : no_text;
    }
    inline static const std::string no_text;
    long comp_var_count() const { return static_cast<long>(comp_vars.size()); }
    Variable& var(long i) { return comp_vars[static_cast<std::size_t>(i - 1)]; }
    long comp_out_count() const { return comp_out_total; }
};

}   // namespace basic
