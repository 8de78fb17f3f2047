/*
 * Compiles Proc and Function bodies and the calls to them from the declarations held in comp_procs
 * and comp_funcs. A header opens a body only after END and outside any other body; it emits the
 * body's label and switches comp_scope to the callee. Exit and the End lines emit RET, and the End
 * lines also reset the scope to global. A call copies arguments into the callee's variables, emits
 * CALL, copies ByRef arguments back for procedures only, and on the first pass marks the callee as
 * used.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

namespace basic {

namespace {

std::string header_name(const std::string& header)
{
    // Without a '(' the whole header is taken as the name.
    return header.substr(0, header.find('('));
}

bool open_body(CompilerState& st, const char* before_end, const std::string& label,
               const std::string& name)
{
    // The checks run in this order, so a header placed before END reports only that error.
    if (!st.comp_after_end) return compile_error(st, before_end);
    if (st.comp_in_proc) return compile_error(st, "End Proc is missing.");
    if (st.comp_in_function) return compile_error(st, "End Function is missing.");
    emit_label_line(st, label, "");
    st.comp_scope = name;
    return true;
}

void mark_used(CompilerState& st, std::vector<bool>& used, long i)
{
    // Use is recorded on the first pass only, and an index outside used is ignored.
    if (!st.comp_second_pass && static_cast<std::size_t>(i) < used.size())
        used[static_cast<std::size_t>(i)] = true;
}

bool too_many(CompilerState& st, int count)
{
    return compile_error(st, "Too many arguments (" + decimal(count) + " max).");
}

// The value of an argument copied into the callee's variable: the formal is
// looked up in the callee's scope, the expression in the caller's.
bool pass_argument_in(CompilerState& st, const std::string& formal, const std::string& actual,
                      const std::string& callee)
{
    return compile_assignment(st, formal + " = " + actual, callee);
}

// A ByRef or ByRefOut argument copied back into the caller's variable.
bool pass_argument_out(CompilerState& st, const std::string& actual, const std::string& formal,
                       const std::string& callee)
{
    return compile_conversion(st, actual, formal, "", callee);
}

}   // namespace

bool compile_proc_header(CompilerState& st, const std::string& header)
{
    const long i = last_named(st.comp_procs, header_name(header));
    if (i < 0) return compile_error(st, "Incorrect procedure declaration.");
    const Procedure& p = st.comp_procs[static_cast<std::size_t>(i)];
    if (!open_body(st, "Procedures must be placed after END statement in program.", p.label,
                   p.name))
        return false;
    st.comp_in_proc = true;
    return true;
}

bool compile_function_header(CompilerState& st, const std::string& header)
{
    const long i = last_named(st.comp_funcs, header_name(header));
    if (i < 0) return compile_error(st, "Incorrect function declaration.");
    const Function& f = st.comp_funcs[static_cast<std::size_t>(i)];
    if (!open_body(st, "Functions must be placed after END statement in program.", f.label, f.name))
        return false;
    st.comp_in_function = true;
    return true;
}

bool compile_exit(CompilerState& st)
{
    if (!st.comp_in_proc && !st.comp_in_function)
        return compile_error(st, "Exit without Proc or Function declaration.");
    // Exit emits RET but leaves the body open, so later lines of the same body still compile in
    // the callee's scope.
    emit_instruction(st, "RET");
    return true;
}

bool compile_end_proc(CompilerState& st)
{
    if (!st.comp_in_proc) return compile_error(st, "End Proc without Proc declaration.");
    emit_instruction(st, "RET");
    st.comp_in_proc = false;
    st.comp_scope = "global";
    return true;
}

bool compile_end_function(CompilerState& st)
{
    if (!st.comp_in_function)
        return compile_error(st, "End Function without Function declaration.");
    emit_instruction(st, "RET");
    st.comp_in_function = false;
    st.comp_scope = "global";
    return true;
}

bool compile_call(CompilerState& st, const std::string& call)
{
    const std::size_t open = call.find('(');
    // The name is everything before the first '(', and the arguments are everything between it and
    // the final ')'. For Foo(a, b), open is 3, which gives the name Foo and the arguments a, b.
    if (call.empty() || call.back() != ')' || open == std::string::npos)
        return compile_error(st, std::string("Incorrect procedure or function call.") + crlf
                                     + "Parentheses '()' missing.");
    const std::string name = call.substr(0, open);
    const std::string arguments = call.substr(open + 1, call.size() - open - 2);
    // A procedure with the name is taken before a function with the same name.
    if (const long i = last_named(st.comp_procs, name); i >= 0) {
        const Procedure& p = st.comp_procs[static_cast<std::size_t>(i)];
        std::string list = trim(arguments);
        for (int k = 0; !list.empty(); ++k) {
            const std::string actual = trim(next_argument(list));
            // The count is checked before arg_modes is indexed. Fewer arguments than declared are
            // accepted, and formals with no argument are not assigned.
            if (k >= p.arg_count) return too_many(st, p.arg_count);
            // ByRefOut formals are not given the caller's value; they are only copied back after
            // the call.
            if (p.arg_modes[static_cast<std::size_t>(k)] != ArgMode::by_ref_out
                && !pass_argument_in(st, p.arg_names[static_cast<std::size_t>(k)], actual, p.name))
                return false;
        }
        emit_instruction(st, "CALL " + p.label);
        list = trim(arguments);
        // The list is split again after the CALL. No count check is needed here because the first
        // loop already rejected surplus arguments.
        for (int k = 0; !list.empty(); ++k) {
            const std::string actual = trim(next_argument(list));
            if (p.arg_modes[static_cast<std::size_t>(k)] != ArgMode::by_val
                && !pass_argument_out(st, actual, p.arg_names[static_cast<std::size_t>(k)], p.name))
                return false;
        }
        mark_used(st, st.comp_proc_used, i);
        return true;
    }
    const long i = last_named(st.comp_funcs, name);
    if (i < 0) return compile_error(st, "Incorrect procedure or function name.");
    const Function& f = st.comp_funcs[static_cast<std::size_t>(i)];
    std::string list = trim(arguments);
    // Function arguments are only copied in; nothing is copied back after the call.
    for (int k = 0; !list.empty(); ++k) {
        const std::string actual = trim(next_argument(list));
        if (k >= f.arg_count) return too_many(st, f.arg_count);
        if (!pass_argument_in(st, f.arg_names[static_cast<std::size_t>(k)], actual, f.name))
            return false;
    }
    emit_instruction(st, "CALL " + f.label);
    mark_used(st, st.comp_func_used, i);
    return true;
}

}   // namespace basic
