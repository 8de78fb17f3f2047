/*
 * Compiles the BASIC loop and branch statements (Goto, For/Next, Exit For, Gosub, Return, End)
 * into assembler lines through the shared CompilerState. For and Next talk through per-depth slots
 * indexed by comp_for_depth, which For raises and Next lowers, holding the loop and exit labels,
 * the running variable, the step text and the overflow-guard flag. An Integer loop is emitted
 * directly, with its test at the top and its jump back in Next. Short, Long and Single loops reuse
 * the While machinery: For opens a While comparison and Next closes it, so Next must meet the same
 * While depth For saw.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

namespace basic {

namespace {

// Signed value of a constant operand in a type; false (error shown) when it is
// not a valid constant of that type.
bool constant_value(CompilerState& st, BasicType type, std::string text, double& value)
{
    // Single constants are taken as parsed, with no wrap-round.
    if (type == BasicType::single) {
        if (!parse_single_const_decl(st, text)) return false;
        value = leading_value(text);
        return true;
    }
    // Short and Integer constants are parsed by their own parsers; every other type, Long
    // included, goes through the Long parser.
    const bool ok = type == BasicType::short_    ? parse_short_const(st, text)
                    : type == BasicType::integer ? parse_integer_const(st, text)
                                                 : parse_long_const(st, text);
    if (!ok) return false;
    const double wrap = type == BasicType::short_    ? 256.0
                        : type == BasicType::integer ? 65536.0
                                                     : 4294967296.0;
    value = leading_value(text);
    // Constants may be written unsigned, so a value in the upper half of the type's range is
    // folded to its signed form: a Short 200 becomes 200 - 256 = -56, and an Integer 65535 becomes
    // -1.
    if (value >= wrap / 2) value -= wrap;
    return true;
}

// Whether the step can carry the running variable past the end of its type,
// where it would wrap round and the loop would never end. Not for Single.
bool may_pass_type_end(CompilerState& st, BasicType type, const std::string& limit,
                       const std::string& magnitude, bool down, bool& guard)
{
    // Reports false only when a constant fails to parse; guard says whether Next needs an overflow
    // check.
    guard = false;
    // Single is never guarded.
    if (type == BasicType::single) return true;
    // With a variable limit or step nothing is known at compile time, so the guard is always kept.
    if (variable_type(st, limit) != BasicType::none
        || variable_type(st, magnitude) != BasicType::none) {
        guard = true;
        return true;
    }
    double end = 0;
    double step = 0;
    if (!constant_value(st, type, limit, end) || !constant_value(st, type, magnitude, step))
        return false;
    // Largest signed value of the type; the smallest is -top - 1.
    const double top = type == BasicType::short_    ? 127.0
                       : type == BasicType::integer ? 32767.0
                                                    : 2147483647.0;
    // For a Short counting up to 120 by 10, 120 + 10 = 130 > 127 sets the guard; counting down to
    // -125 by 5 gives -130 < -128, which also sets it.
    guard = down ? end - step < -top - 1 : end + step > top;
    return true;
}

// Every line carrying the label, in the order stored; a missing label gives a shared empty list
// whose reference stays valid after return.
const std::vector<long>& lines_labelled(const CompilerState& st, const std::string& label)
{
    static const std::vector<long> none;
    const auto found = st.comp_label_lines.find(label);
    return found == st.comp_label_lines.end() ? none : found->second;
}

}   // namespace

// Picks the labelled line to jump to, in order of preference: the first one inside the current
// scope, then, when the target names the current scope itself, the first one of all, and otherwise
// still the first one but with a scope warning. Only a label on no line at all is an error.
bool compile_goto(CompilerState& st, const std::string& target)
{
    const std::vector<long>& lines = lines_labelled(st, target);
    long found = 0;
    // The check on found keeps the first match in scope rather than the last.
    for (long n : lines)
        if (!found && st.scope_of(st.line(n)) == st.comp_scope) found = n;
    if (!found && !lines.empty() && target == st.comp_scope) found = lines.front();
    if (!found && !lines.empty()) {
        found = lines.front();
        add_warning(st, "Line " + decimal(st.comp_cur_line)
                            + ": Goto branch to a label with an incorrect scope: " + target + crlf);
    }
    // Reached only when the label is on no line.
    if (!found) return compile_error(st, "Incorrect line label name.");
    emit(st, {"JP " + st.label_of(st.line(found))});
    return true;
}

// An empty step text means a step of 1. The step is split into a direction, taken from a leading
// '-', and a magnitude without the sign, and both are kept for Next.
bool compile_for(CompilerState& st, const std::string& variable, const std::string& start,
                 const std::string& limit, const std::string& step_text)
{
    const std::string step = step_text.empty() ? "1" : step_text;
    const bool down = step[0] == '-';
    const std::string magnitude = down ? step.substr(1) : step;
    const BasicType type = variable_type(st, variable);
    // Relies on the BasicType order placing Short, Integer, Long and Single one after another.
    if (type < BasicType::short_ || type > BasicType::single)
        return compile_error(st,
                             "The running variable in For statement must be Short, Integer, "
                             "Long or Single data type.");
    // Constants (type none) are accepted here and checked when they are parsed later.
    for (const std::string* operand : {&start, &limit, &magnitude}) {
        if (check_not_call(st, *operand)) return false;
        const BasicType t = variable_type(st, *operand);
        if (t != BasicType::none && t != type)
            return compile_error(
                st,
                "Variables in For statement must be of the same data type as running variable.");
    }
    // may_pass_type_end returns false only after a failed constant parse, which has already shown
    // its error.
    bool guard = false;
    if (!may_pass_type_end(st, type, limit, magnitude, down, guard)) return false;
    // The depth is raised before the slots are filled, so slot 1 belongs to the outermost loop.
    ++st.comp_for_depth;
    const long depth = st.comp_for_depth;
    set_level(st.comp_for_loop_labels, depth, new_label(st));
    set_level(st.comp_for_exit_labels, depth, new_label(st));
    set_level(st.comp_for_vars, depth, variable);
    set_level(st.comp_for_steps, depth, step);
    set_level(st.comp_for_guards, depth, guard);
    // Assigns the start value before any test, so a loop whose start is already past the limit
    // exits at once.
    if (!compile_conversion(st, variable, start, "", "")) return false;
    // Integer loops skip the While machinery: the limit test is emitted here at the loop label,
    // and Next emits the jump back to it.
    if (type == BasicType::integer) {
        set_level(st.comp_for_while_depths, depth, st.comp_while_depth);
        const std::string exit = level(st.comp_for_exit_labels, depth);
        emit_label_line(st, level(st.comp_for_loop_labels, depth), "");
        // Routine 3 supplies C001, which is called with the running variable in HL and the limit
        // in DE.
        if (!use_routine(st, 3)) return false;
        if (!emit_load_hl(st, type, variable, variable_ref(st, variable))
            || !emit_load_de(st, variable_type(st, limit), limit, variable_ref(st, limit)))
            return false;
        // Counting down, a carry from C001 leaves the loop. Counting up, a zero result means
        // variable equals limit and the body still runs; otherwise no carry leaves the loop.
        if (down) {
            emit(st, {"CALL C001", "JP C," + exit});
        } else {
            const std::string lu = new_label(st);
            emit(st, {"CALL C001", "JR Z," + lu, "JP NC," + exit});
            emit_label_line(st, lu, "");
        }
        return true;
    }
    // Other types test the running variable against the limit as a While condition: >= when
    // counting down, <= when counting up.
    if (!compile_while_compare(st, variable, down ? ">=" : "<=", limit)) return false;
    mark_while_of_for(st);
    set_level(st.comp_for_while_depths, depth, st.comp_while_depth);
    // Exit For must land at the While's end rather than at a label of its own, so the exit slot is
    // overwritten with it.
    set_level(st.comp_for_exit_labels, depth, innermost_while_end(st));
    return true;
}

// Closes the innermost For: it advances the running variable by the stored step, jumps to the exit
// label when a guarded step overflows, and lowers comp_for_depth. The name must match the For's
// variable exactly as written.
bool compile_next(CompilerState& st, const std::string& variable)
{
    const long depth = st.comp_for_depth;
    if (depth == 0) return compile_error(st, "Next without For.");
    if (variable != level(st.comp_for_vars, depth))
        return compile_error(st, "Incorrect argument: '" + variable + "'.");
    // A While opened inside the For and not yet closed would make the two loops cross.
    if (st.comp_while_depth != level(st.comp_for_while_depths, depth))
        return compile_error(st, "Loops can not cross: Next found inside an open While loop.");
    const std::string step = level(st.comp_for_steps, depth);
    const bool down = step[0] == '-';
    const std::string magnitude = down ? step.substr(1) : step;
    const bool guard = level(st.comp_for_guards, depth);
    const std::string exit = level(st.comp_for_exit_labels, depth);
    const BasicType type = variable_type(st, variable);
    const long ref = variable_ref(st, variable);
    // Integer: the variable is loaded into HL, stepped, stored, then followed by the jump back to
    // the For's test and the exit label.
    if (type == BasicType::integer) {
        if (!emit_load_hl(st, type, variable, ref)) return false;
        // Only the literal texts "1" and "-1" get INC or DEC; a step such as "+1" takes the
        // general path.
        if (!guard && step == "1") {
            emit(st, {"INC HL"});
        } else if (!guard && step == "-1") {
            emit(st, {"DEC HL"});
        } else {
            if (!emit_load_de(st, variable_type(st, magnitude), magnitude,
                              variable_ref(st, magnitude)))
                return false;
            // ADC and SBC report a step past the end of the type as overflow.
            if (guard) emit(st, {"OR A", down ? "SBC HL,DE" : "ADC HL,DE"});
            else if (down) emit(st, {"OR A", "SBC HL,DE"});
            else emit(st, {"ADD HL,DE"});
        }
        // The store changes no flags, so the overflow flag from ADC or SBC still holds at the JP
        // PE.
        if (!emit_store_hl(st, type, ref)) return false;
        if (guard) emit(st, {"JP PE," + exit});
        emit(st, {"JP " + level(st.comp_for_loop_labels, depth)});
        // Exit label placed after the jump back, where Exit For and the failing test arrive.
        emit_label_line(st, exit, "");
        --st.comp_for_depth;
        return true;
    }
    // A Long counting down adds the step's negative, so that the addition's
    // overflow flag shows a step past the end of the type (the Long subtraction
    // leaves no overflow flag). A variable step is negated as the loop runs.
    const bool negated = guard && type == BasicType::long_ && down;
    // By default the step is applied as written, added or subtracted.
    std::string operand = magnitude;
    if (negated && variable_type(st, magnitude) == BasicType::none) {
        double value = 0;
        if (!constant_value(st, type, magnitude, value)) return false;
        // A constant step is negated while compiling: a magnitude of 5 becomes the operand -5.
        operand = decimal(-static_cast<long long>(value));
    } else if (negated) {
        // A variable step is copied, negated, into a temporary of the loop's type.
        operand = get_temp_variable(st, type, variable);
        if (operand.empty() || !compile_arithmetic(st, operand, "0", "-", magnitude)) return false;
    }
    // After negation the step is always added, so only an unnegated downward step uses "-".
    if (!compile_arithmetic(st, variable, variable, down && !negated ? "-" : "+", operand))
        return false;
    // Placed straight after the arithmetic, while its overflow flag still stands.
    if (guard && (type == BasicType::short_ || !down || negated)) emit(st, {"JP PE," + exit});
    // Emits the While's jump back and end, which is also the exit label For stored.
    close_while(st);
    --st.comp_for_depth;
    return true;
}

// Jumps to the innermost For's exit label: its own label for an Integer loop, the While's end for
// other types.
bool compile_exit_for(CompilerState& st)
{
    if (st.comp_for_depth == 0) return compile_error(st, "Exit For without For.");
    emit(st, {"JP " + level(st.comp_for_exit_labels, st.comp_for_depth)});
    return true;
}

// A target naming a procedure scope in comp_subs calls that procedure's label and, on the first
// pass, marks it as used. Otherwise the first line carrying the label is called, with a warning
// about scope. Only a name that is neither is an error.
bool compile_gosub(CompilerState& st, const std::string& target)
{
    for (std::size_t i = 0; i < st.comp_subs.size(); ++i) {
        if (st.comp_subs[i].scope != target) continue;
        emit(st, {"CALL " + st.comp_subs[i].label});
        // The bound check guards against comp_sub_used being shorter than comp_subs.
        if (!st.comp_second_pass && i < st.comp_sub_used.size()) st.comp_sub_used[i] = true;
        return true;
    }
    const std::vector<long>& lines = lines_labelled(st, target);
    if (lines.empty()) return compile_error(st, "Incorrect subroutine name.");
    emit(st, {"CALL " + st.line(lines.front()).label});
    add_warning(st, "Line " + decimal(st.comp_cur_line)
                        + ": Gosub call to a label with an incorrect scope: " + target + crlf);
    return true;
}

// Return is allowed only in Gosub subroutines, which must follow END, and never inside a procedure
// or function.
bool compile_return(CompilerState& st)
{
    if (!st.comp_after_end)
        return compile_error(st, "Subroutines must be placed after END statement in program.");
    if (st.comp_in_proc)
        return compile_error(st, std::string("Return statement can not be used in procedures.")
                                     + crlf + "Use End Proc to mark the end of the procedure.");
    if (st.comp_in_function)
        return compile_error(st, std::string("Return statement can not be used in functions.")
                                     + crlf + "Use End Function to mark the end of the function.");
    emit(st, {"RET"});
    // An unconditional Return ends the subroutine, so the following code is global again; a
    // conditional one leaves the scope open.
    if (!st.comp_conditional_return) st.comp_scope = "global";
    return true;
}

// Marks the program's end; the comp_after_end it sets is what lets Return compile afterwards.
bool compile_end(CompilerState& st)
{
    if (st.comp_after_end) return compile_error(st, "Duplicate END statement.");
    st.comp_after_end = true;
    emit(st, {"HALT"});
    return true;
}

}   // namespace basic
