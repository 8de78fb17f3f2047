/*
 * Turns the declaring lines of a BASIC program into pending variables, constants and blocks over
 * two walks of the source lines. scan_declarations records line labels, strips them from their
 * lines, and stores each Proc and Function header with a code label and up to five typed
 * arguments. compile_declarations walks the lines again. It gives each line the place of its
 * scope, opens and closes subroutine, procedure and function blocks, and queues Dim names and
 * Const values. Lines of blocks or variables reported unused become NOT COMPILED comments.
 * open_procedure and open_function find headers only in the lists scan_declarations fills, so it
 * must run first. The used-flag vectors grow only while comp_second_pass is false, and
 * placeholders keep the variable numbering equal in both passes.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

namespace basic {

namespace {

// A Dim line is rewritten into normal form only when it ends with one of these exact,
// case-sensitive suffixes.
constexpr const char* dim_endings[] = {" As Boolean", " As Integer", " As Single", " As Short",
                                       " As Long"};
// Accepted argument and result declarations; callers take decl.substr(3) to drop "As " and pass
// the type word to type_code.
constexpr const char* arg_declarations[] = {"As Short", "As Boolean", "As Integer", "As Long",
                                            "As Single"};

bool is_arg_declaration(const std::string& d)
{
    for (const char* a : arg_declarations)
        if (d == a) return true;
    return false;
}

bool ends_with(std::string_view t, std::string_view e)
{
    // The size test comes first so the subtraction cannot wrap when t is shorter than e.
    return t.size() >= e.size() && t.compare(t.size() - e.size(), e.size(), e) == 0;
}

// Which kind of block the declaration walk is inside; none means global scope.
enum class Block { none, subroutine, procedure, function };

// The argument list of a Proc or Function header into names, types and modes.
bool scan_arguments(CompilerState& st, std::string list, bool with_modes, int& count,
                    std::array<std::string, 5>& names, std::array<BasicType, 5>& types,
                    std::array<ArgMode, 5>* modes)
{
    // Arguments are split at a comma, and the two characters ", " are skipped, so "a As Long, b As
    // Short" yields "a As Long" and then "b As Short".
    while (!list.empty()) {
        std::string arg;
        std::size_t comma = list.find(',');
        if (comma == std::string::npos) {
            arg = list;
            list.clear();
        } else {
            arg = list.substr(0, comma);
            list = comma + 2 < list.size() ? list.substr(comma + 2) : std::string();
        }
        // k is the 1-based number of this argument, and count only advances once the argument has
        // passed every check.
        const int k = count + 1;
        // A sixth argument fails whether or not the first five were valid.
        if (k > 5)
            return compile_error(st, with_modes ? "Too many arguments of the procedure (5 max)."
                                                : "Too many arguments of the function (5 max).");
        ArgMode mode = ArgMode::by_val;
        if (with_modes) {
            // A ByVal prefix is dropped in any case and leaves the mode by_val; after it, a ByRef
            // or ByRefOut prefix may still follow.
            if (arg.size() > 6 && to_lower(arg.substr(0, 6)) == "byval ") arg = arg.substr(6);
            if (arg.size() > 6 && to_lower(arg.substr(0, 6)) == "byref ") {
                arg = arg.substr(6);
                mode = ArgMode::by_ref;
            }
            // "ByRefOut " does not match the 6-character "byref " test because its sixth character
            // is 'o', so it reaches this test intact.
            if (arg.size() > 9 && to_lower(arg.substr(0, 9)) == "byrefout ") {
                arg = arg.substr(9);
                mode = ArgMode::by_ref_out;
            }
            (*modes)[static_cast<std::size_t>(k - 1)] = mode;
        }
        // The name is the text before the first blank and the declaration is the rest, e.g. "x As
        // Single" gives "x" and "As Single".
        std::size_t blank = arg.find(' ');
        std::string name = blank == std::string::npos ? arg : arg.substr(0, blank);
        std::string decl = blank == std::string::npos ? arg : arg.substr(blank + 1);
        if (!check_name_syntax(st, name))
            return compile_error(st, "Incorrect argument name: '" + name + "'.");
        if (!is_arg_declaration(decl))
            return compile_error(st, "Incorrect argument declaration: '" + decl + "'.");
        count = k;
        names[static_cast<std::size_t>(k - 1)] = name;
        types[static_cast<std::size_t>(k - 1)] = type_code(decl.substr(3));
    }
    return true;
}

// Expects text beginning with "Proc " (5 characters) followed by "name(list)".
bool scan_procedure(CompilerState& st, const std::string& text)
{
    const std::string header = text.size() > 5 ? text.substr(5) : std::string();
    std::size_t open = header.find('(');
    // The header must contain '(' and end in ')', so "Proc p" and "Proc p(a" are both refused.
    if (header.empty() || header.back() != ')' || open == std::string::npos)
        return compile_error(st, "Incorrect procedure declaration.");
    Procedure p;
    p.name = header.substr(0, open);
    if (!check_name_syntax(st, p.name)) return compile_error(st, "Incorrect procedure name.");
    p.label = new_label(st);
    // The list lies between the first '(' and the final ')': for "p(a As Long)", open is 1 and the
    // list is the 9 characters "a As Long".
    const std::string list = header.substr(open + 1, header.size() - open - 2);
    // The procedure is appended before its arguments are scanned, and the arguments are then
    // written into the stored entry.
    st.comp_procs.push_back(p);
    // On the second pass the flags of the first stay untouched; used_flag reads them by the
    // procedure's index.
    if (!st.comp_second_pass) st.comp_proc_used.push_back(false);
    Procedure& entry = st.comp_procs.back();
    return scan_arguments(st, list, true, entry.arg_count, entry.arg_names, entry.arg_types,
                          &entry.arg_modes);
}

// Expects "Function " (9 characters), then "name(list) As Type".
bool scan_function(CompilerState& st, const std::string& text)
{
    const std::string header = text.size() > 9 ? text.substr(9) : std::string();
    std::size_t open = header.find('(');
    if (open == std::string::npos || header.find(')') == std::string::npos)
        return compile_error(st, "Incorrect function declaration.");
    Function f;
    f.name = header.substr(0, open);
    const std::string after = header.substr(open + 1);
    std::size_t close = after.find(')');
    if (close == std::string::npos) return compile_error(st, "Incorrect function declaration.");
    const std::string list = after.substr(0, close);
    // The declaration starts two characters after the first ')': in "a As Long) As Single", close
    // is 9 and decl becomes "As Single".
    const std::string decl = close + 2 < after.size() ? after.substr(close + 2) : std::string();
    if (!is_arg_declaration(decl))
        return compile_error(st, "Incorrect function declaration: '" + decl + "'.");
    if (!check_name_syntax(st, f.name)) return compile_error(st, "Incorrect function name.");
    f.type = type_code(decl.substr(3));
    f.label = new_label(st);
    st.comp_funcs.push_back(f);
    if (!st.comp_second_pass) st.comp_func_used.push_back(false);
    Function& entry = st.comp_funcs.back();
    return scan_arguments(st, list, false, entry.arg_count, entry.arg_names, entry.arg_types,
                          nullptr);
}

// An index past the recorded flags counts as unused.
bool used_flag(const std::vector<bool>& flags, std::size_t i)
{
    return i < flags.size() && flags[i];
}

}   // namespace

// Rewrites "Dim names As Type" so that words[2] holds all the names, with their ", " separators,
// for declare_dims to split. Other lines are left as they are, and the call returns true for them.
bool dim_normal_form(CompilerState& st, Words& words, std::string_view line_text)
{
    if (line_text.compare(0, 4, "Dim ") != 0) return true;
    bool typed = false;
    for (const char* e : dim_endings) typed = typed || ends_with(line_text, e);
    if (!typed) return true;
    // The last " As" ends the name list, so only the final type word counts.
    const std::size_t as = line_text.rfind(" As");
    // The names run from after "Dim" to that " As": "Dim a, b As Long" gives " a, b", trimmed to
    // "a, b".
    const std::string names = trim(line_text.substr(3, as - 3));
    if (names.empty()) return compile_error(st, "Variable name(s) missing in Dim statement.");
    const std::string type(line_text.substr(line_text.rfind(' ') + 1));
    // Every other word slot is cleared, so w[5] is empty, which declare_line requires for a Dim.
    words.assign(max_line_words + 1, std::string());
    words[1] = "Dim";
    words[2] = names;
    words[3] = "As";
    words[4] = type;
    return true;
}

void clear_pending_dims(CompilerState& st)
{
    st.comp_dims.clear();
    // The variable numbering base restarts only on the first pass.
    if (!st.comp_second_pass) st.comp_dim_var_base = 0;
}

void add_pending_dim(CompilerState& st, const std::string& name, BasicType type)
{
    st.comp_dims.push_back({name, type, st.comp_scope, st.comp_cur_line});
}

// Stands for a left-out name, so every later pending variable keeps the number it had in the other
// pass.
void add_placeholder_dim(CompilerState& st)
{
    st.comp_dims.push_back({"", BasicType::none, st.comp_scope, st.comp_cur_line});
}

bool scan_declarations(CompilerState& st)
{
    Words w;
    for (long n = 1; n <= st.comp_line_count(); ++n) {
        st.comp_cur_line = n;
        SourceLine& line = st.line(n);
        if (line.text.empty()) continue;   // blank or only a comment: declares nothing
        // The word limit is checked on every non-empty line before the first word is examined.
        if (word_count(line.text) > max_line_words) return compile_error(st, "Line too long.");
        // Only the first two words matter here, except on a Dim line.
        const std::string_view first = first_word(line.text);
        // A Dim line is only normalized here; its variables are queued in compile_declarations.
        if (first == "Dim") {
            split_words(line.text, w);
            if (!dim_normal_form(st, w, line.text)) return false;
            continue;
        }
        // A first word ending in ':' is a line label, except for an inline assembler line starting
        // with "ASM:".
        if (!first.empty() && first.back() == ':' && first.compare(0, 4, "ASM:") != 0) {
            if (first == ":") return compile_error(st, "Label name missing.");
            const std::string label(first.substr(0, first.size() - 1));
            if (!check_name_syntax(st, label))
                return compile_error(st, "Incorrect line label name.");
            // line.label holds the label's 1-based position in comp_line_labels, so 0 means no
            // label.
            st.comp_line_labels.push_back({new_label(st), label});
            line.label = static_cast<std::uint32_t>(st.comp_line_labels.size());
            // Skipping the label, its colon and one blank: "loop: Print x" leaves "Print x"; a
            // line holding only the label becomes empty.
            line.text = label.size() + 2 < line.text.size() ? line.text.substr(label.size() + 2)
                                                            : std::string_view();
            continue;
        }
        // True only when a second word begins right after the single blank following the first
        // word.
        const bool second =
            first.size() + 1 < line.text.size() && line.text[first.size() + 1] != ' ';
        if (first == "Proc" && second) {
            if (!scan_procedure(st, std::string(line.text))) return false;
        } else if (first == "Function" && second) {
            if (!scan_function(st, std::string(line.text))) return false;
        }
    }
    return true;
}

namespace {

// Where the walk over the lines stands: the open block, and whether the
// lines of an unused subroutine, procedure, function or variable are being
// left out (until the line that closes it).
struct DeclarationWalk {
    // The kind of block currently open, set by the open_ functions and reset by close_block.
    Block block = Block::none;
    // While set, each line walked is turned into a comment.
    bool left_out = false;
    // Set on a line that ends a left-out stretch, so that line is still left out before left_out
    // is cleared.
    bool closing = false;
};

void emit_output_header(CompilerState& st)
{
    emit_line(st, "; Compiled with: " + st.options.app_title + " v" + st.options.app_version);
    emit_line(st, "; Microprocessor model: Z80");
    emit_line(st, "; Clock frequency: " + st.options.clock_text);
    emit_line(st, ";");
}

// A line label after End opens a subroutine, which is left out when unused.
bool open_subroutine(CompilerState& st, const SourceLine& line, long n, DeclarationWalk& walk)
{
    // A label opening a scope must not clash with another name, even when no subroutine opens
    // here.
    const std::string& scope_open = st.scope_open_of(line);
    if (!scope_open.empty() && !check_name_free(st, scope_open))
        return compile_error(st, "Incorrect line label name.");
    // A subroutine opens only from global scope after an End statement has been seen.
    if (st.comp_scope != "global" || !st.comp_after_end || scope_open.empty()) return true;
    st.comp_scope = scope_open;
    walk.block = Block::subroutine;
    st.comp_subs.push_back({scope_open, st.label_of(line)});
    if (!st.comp_second_pass) st.comp_sub_used.push_back(false);
    // When warn_unused_subroutine returns false, every line up to the subroutine's Return is left
    // out.
    if (!warn_unused_subroutine(st, used_flag(st.comp_sub_used, st.comp_subs.size() - 1), n))
        walk.left_out = true;
    return true;
}

// Each name of "Dim a, b As Type" becomes a pending variable, or a placeholder
// when it is left out, so the numbering stays the same in both passes.
void declare_dims(CompilerState& st, const Words& w, long n, DeclarationWalk& walk)
{
    const std::vector<std::string> names = split_on(w[2], ", ");
    for (const std::string& name : names) {
        // Once a name is left out, all later names on the line become placeholders too.
        if (walk.left_out) {
            add_placeholder_dim(st);
            continue;
        }
        // k is this variable's running number: the base plus the names already queued, plus one.
        const long k = st.comp_dim_var_base + static_cast<long>(st.comp_dims.size()) + 1;
        if (!warn_unused_variable(st, k, n, static_cast<long>(names.size()) - 1)) {
            // From this name on the line is left out, and closing ends that after this line alone.
            walk.left_out = walk.closing = true;
            add_placeholder_dim(st);
        } else {
            add_pending_dim(st, name, type_code(w[4]));
        }
    }
}

// "Proc name(...)": the procedure's scope and its arguments as variables.
bool open_procedure(CompilerState& st, const std::string& header, long n, DeclarationWalk& walk)
{
    const std::string name = header.substr(0, header.find('('));
    // Every stored procedure with that name is visited, not only the first.
    for (std::size_t i = 0; i < st.comp_procs.size(); ++i) {
        const Procedure& p = st.comp_procs[i];
        if (p.name != name) continue;
        if (!warn_unused_procedure(st, used_flag(st.comp_proc_used, i), n)) {
            walk.left_out = true;
            // One placeholder per argument keeps the numbering of later variables.
            for (int a = 0; a < p.arg_count; ++a) add_placeholder_dim(st);
            continue;
        }
        if (!check_name_free(st, name)) return compile_error(st, "Incorrect procedure name.");
        st.comp_scope = name;
        walk.block = Block::procedure;
        for (int a = 0; a < 5; ++a)
            if (!p.arg_names[a].empty()) add_pending_dim(st, p.arg_names[a], p.arg_types[a]);
    }
    return true;
}

// "Function name(...)": its result variable, its scope and its arguments.
void open_function(CompilerState& st, const std::string& header, long n, DeclarationWalk& walk)
{
    const std::string name = header.substr(0, header.find('('));
    for (std::size_t i = 0; i < st.comp_funcs.size(); ++i) {
        const Function& f = st.comp_funcs[i];
        if (f.name != name) continue;
        if (!warn_unused_function(st, used_flag(st.comp_func_used, i), n)) {
            walk.left_out = true;
            // The bound is <= so one extra placeholder stands for the function's result variable.
            for (int a = 0; a <= f.arg_count; ++a) add_placeholder_dim(st);
            continue;
        }
        // The result variable, named like the function, is queued before the arguments.
        add_pending_dim(st, f.name, f.type);
        st.comp_scope = name;
        walk.block = Block::function;
        for (int a = 0; a < 5; ++a)
            if (!f.arg_names[a].empty()) add_pending_dim(st, f.arg_names[a], f.arg_types[a]);
    }
}

void close_block(CompilerState& st, DeclarationWalk& walk)
{
    // Leaving any block returns to global scope and marks the closing line as the last one left
    // out.
    st.comp_scope = "global";
    walk.block = Block::none;
    walk.closing = true;
}

// The declaration a line makes, if any.
bool declare_line(CompilerState& st, const Words& w, long n, DeclarationWalk& walk)
{
    // Only the normal form "Dim names As Type" with a known type and no fifth word declares
    // variables.
    if (w[1] == "Dim" && w[3] == "As" && type_code(w[4]) != BasicType::none && w[5].empty()) {
        declare_dims(st, w, n, walk);
    } else if (w[1] == "Const" && w[3] == "=" && !w[4].empty() && w[5].empty()) {
        // Inside a left-out stretch a constant is skipped without error.
        if (!walk.left_out && !declare_constant(st, w[2], w[4])) return false;
    } else if ((w[1] == "#define" || w[1] == "Define") && w[3] == "=" && !w[4].empty()
               && w[5].empty()) {
        // compiled where it stands, during code generation
    } else if (w[1] == "Return" && w[2].empty()) {
        close_block(st, walk);
    } else if (w[1] == "End" && w[2].empty()) {
        // The next label at global scope will now open a subroutine.
        st.comp_after_end = true;
    } else if (w[1] == "End" && (w[2] == "Proc" || w[2] == "Function") && w[3].empty()) {
        close_block(st, walk);
    } else if (w[1] == "Proc" && !w[2].empty()) {
        // Procedure opening can fail on a name clash, while opening a function always succeeds
        // here.
        return open_procedure(st, w[2], n, walk);
    } else if (w[1] == "Function" && !w[2].empty()) {
        open_function(st, w[2], n, walk);
    }
    return true;
}

// Whether a line with that first word can declare anything (declare_line
// and dim_normal_form pass over every other line).
bool declares(std::string_view first)
{
    for (std::string_view word :
         {"Dim", "Const", "#define", "Define", "Return", "End", "Proc", "Function"})
        if (first == word) return true;
    return false;
}

// A left-out line stays in the listing as a comment and compiles to nothing.
void leave_out(CompilerState& st, SourceLine& line)
{
    // The original source stays visible in the listing behind the NOT COMPILED prefix.
    line.source = st.keep("'NOT COMPILED: " + std::string(line.source));
    // Apart from the new source, the line's fields are reset, so nothing of it is compiled.
    line = {line.source, {}, 0, 0};
}

bool check_blocks_closed(CompilerState& st, Block block)
{
    // The current line is set past the last line, since a missing close is found only at the end.
    st.comp_cur_line = st.comp_line_count() + 1;
    const char* missing = block == Block::subroutine  ? "Return statement is missing."
                          : block == Block::procedure ? "End Proc statement is missing."
                          : block == Block::function  ? "End Function statement is missing."
                                                      : nullptr;
    if (!missing) return true;
    show_message(st, "Error in code compilation:" + std::string(crlf)
                         + "Incorrect program structure. " + missing);
    return false;
}

}   // namespace

bool compile_declarations(CompilerState& st)
{
    // Pending dims are cleared first, and on the first pass so is their numbering base.
    clear_pending_dims(st);
    emit_output_header(st);
    st.comp_scope = "global";
    DeclarationWalk walk;
    Words w;
    // A scope holds for many lines in a row: its place is looked up when it changes.
    std::string scope = st.comp_scope;
    std::uint32_t place = scope_place(st, scope);
    for (long n = 1; n <= st.comp_line_count(); ++n) {
        st.comp_cur_line = n;
        SourceLine& line = st.line(n);
        // scope_place is called only when comp_scope has changed since the previous line.
        if (st.comp_scope != scope) {
            scope = st.comp_scope;
            place = scope_place(st, scope);
        }
        line.scope = place;
        // Runs before the line's own declaration, so a label line that opens a subroutine already
        // belongs to it.
        if (!open_subroutine(st, line, n, walk)) return false;
        if (declares(first_word(line.text))) {
            split_words(line.text, w);
            if (!dim_normal_form(st, w, line.text)) return false;
            if (!declare_line(st, w, n, walk)) return false;
        }
        // Runs after declare_line, so the header line of an unused Proc or Function is itself left
        // out.
        if (walk.left_out) leave_out(st, line);
        // Clearing both flags after the line has been left out makes the closing line the last
        // line left out.
        if (walk.closing) walk.left_out = walk.closing = false;
    }
    if (!check_blocks_closed(st, walk.block)) return false;
    st.comp_after_end = false;
    // Variables are allocated only after every block has been found closed.
    return allocate_variables(st);
}

}   // namespace basic
