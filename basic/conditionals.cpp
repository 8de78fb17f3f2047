/*
 * Compiles While/Wend, If/Else/Endif, comparisons and the Not, And, Or and Xor operators (with
 * their inverted forms) into assembler lines of Z80 mnemonics. Each open block has a depth in
 * CompilerState and labels stored per depth through set_level and level: opening a block raises
 * the depth and makes its labels, and closing it places them and lowers the depth. Every condition
 * is compiled as a jump to the block's exit, the While end or the If else label, taken when the
 * test fails, so the body follows directly. A single-line If opens its level and closes it at once
 * through compile_single_line_if.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

namespace basic {

namespace {

// A Boolean flag in A, tested by bit 7; jumps to exit when it is clear (or,
// when inverted, set).
bool flag_test(CompilerState& st, const std::string& flag, bool inverted, const std::string& exit)
{
    // A true result from check_not_call ends the test with no code emitted.
    if (check_not_call(st, flag)) return false;
    const BasicType type = variable_type(st, flag);
    std::string text = flag;
    // A name with no variable type must be a Boolean constant; text, as parse_boolean_const leaves
    // it, is what emit_load_a loads.
    if (type == BasicType::none && !parse_boolean_const(st, text)) return false;
    if (!emit_load_a(st, type, text, variable_ref(st, flag))) return false;
    // RLCA rotates bit 7 into carry, so a clear bit (false) jumps out, or a set bit when inverted.
    emit(st, {"RLCA", (inverted ? "JP C," : "JP NC,") + exit});
    return true;
}

bool open_while(CompilerState& st)
{
    // The depth rises first so the new labels land in the new level; both labels exist from the
    // start, so exits can jump to the end before it is placed.
    ++st.comp_while_depth;
    set_level(st.comp_while_start_labels, st.comp_while_depth, new_label(st));
    set_level(st.comp_while_end_labels, st.comp_while_depth, new_label(st));
    // Levels are reused after closing, so the For mark of an earlier loop at this depth must be
    // reset.
    set_level(st.comp_while_of_for, st.comp_while_depth, false);
    return true;
}

std::string while_start(const CompilerState& st)
{
    return level(st.comp_while_start_labels, st.comp_while_depth);
}

std::string while_end(const CompilerState& st)
{
    return level(st.comp_while_end_labels, st.comp_while_depth);
}

void open_if(CompilerState& st)
{
    ++st.comp_if_depth;
    set_level(st.comp_if_else_labels, st.comp_if_depth, new_label(st));
    // The end label stays empty until an Else makes one; compile_endif then chooses which label to
    // place.
    set_level(st.comp_if_end_labels, st.comp_if_depth, std::string());
    set_level(st.comp_if_else_seen, st.comp_if_depth, false);
}

std::string if_else_label(const CompilerState& st)
{
    return level(st.comp_if_else_labels, st.comp_if_depth);
}

bool while_flag(CompilerState& st, const std::string& flag, bool inverted)
{
    open_while(st);
    const BasicType type = variable_type(st, flag);
    // A constant (type none) is accepted here, unlike in if_flag, which requires a Boolean
    // variable.
    if (type != BasicType::none && type != BasicType::boolean)
        return compile_error(st, "Argument must be boolean data type.");
    // The start label comes before the test, so the jump back at Wend runs the test again.
    emit_label_line(st, while_start(st), "");
    return flag_test(st, flag, inverted, while_end(st));
}

bool if_flag(CompilerState& st, const std::string& flag, bool inverted, const std::string& rest)
{
    open_if(st);
    if (variable_type(st, flag) != BasicType::boolean)
        return compile_error(st, "Argument must be a Boolean variable.");
    // With no text after the condition, compile_single_line_if returns true and the If stays open
    // for an Endif line.
    return flag_test(st, flag, inverted, if_else_label(st)) && compile_single_line_if(st, rest);
}

}   // namespace

bool compile_not(CompilerState& st, const std::string& result, const std::string& argument)
{
    const BasicType type = variable_type(st, result);
    if (type != BasicType::boolean && type != BasicType::short_)
        return compile_error(st, "The result of NOT operation must be boolean or short data type.");
    const BasicType arg_type = variable_type(st, argument);
    if (arg_type != BasicType::none && arg_type != type)
        return compile_error(st,
                             "The argument of NOT operation must be of the same type as result.");
    std::string text = argument;
    // Only a Boolean result parses a constant argument; a Short constant goes to emit_load_a as
    // written.
    if (arg_type == BasicType::none && type == BasicType::boolean && !parse_boolean_const(st, text))
        return false;
    if (!emit_load_a(st, arg_type, text, variable_ref(st, argument))) return false;
    // CPL inverts every bit of A, so a Boolean's bit 7 flips and a Short is complemented.
    emit(st, {"CPL"});
    return emit_store_a(st, type, variable_ref(st, result));
}

bool compile_logic_op(CompilerState& st, const std::string& result, const std::string& left,
                      const std::string& op, const std::string& right)
{
    const BasicType type = variable_type(st, result);
    if (type != BasicType::boolean && type != BasicType::short_)
        return compile_error(st,
                             "The result of logic operation must be boolean or short data type.");
    const BasicType lt = variable_type(st, left);
    const BasicType rt = variable_type(st, right);
    if (lt != BasicType::none && lt != type)
        return compile_error(st, "The first argument must be of the same type as result.");
    if (rt != BasicType::none && rt != type)
        return compile_error(st, "The second argument must be of the same type as result.");
    if (!emit_load_pair(st, type, lt, left, variable_ref(st, left), rt, right,
                        variable_ref(st, right)))
        return false;
    // Any op other than And, Nand, Or and Nor takes XOR; the result comes from A combined with L
    // as emit_load_pair loaded them.
    const std::string base = op == "And" || op == "Nand" ? "AND L"
                             : op == "Or" || op == "Nor" ? "OR L"
                                                         : "XOR L";
    emit(st, {base});
    // The inverted forms complement the result of their base operation.
    if (op == "Nand" || op == "Nor" || op == "Nxor") emit(st, {"CPL"});
    return emit_store_a(st, type, variable_ref(st, result));
}

bool compile_compare(CompilerState& st, const std::string& a, const std::string& rel,
                     const std::string& b, const std::string& exit)
{
    if (check_not_call(st, a) || check_not_call(st, b)) return false;
    const BasicType at = variable_type(st, a);
    const BasicType bt = variable_type(st, b);
    // At least one side must be a variable, since its type picks the code; the other may be a
    // constant.
    if (at == BasicType::none && bt == BasicType::none)
        return compile_error(st, "There has to be at least one variable in the test expression.");
    if (at != BasicType::none && bt != BasicType::none && at != bt)
        return compile_error(st, "Arguments in test expression must be of the same type.");
    const BasicType type = at != BasicType::none ? at : bt;
    const bool ordered = rel != "=" && rel != "<>";
    // Booleans compare only for = and <>.
    if (type == BasicType::boolean && ordered)
        return compile_error(st, "Comparison operator not allowed for boolean data type.");
    const long a_ref = variable_ref(st, a);
    const long b_ref = variable_ref(st, b);
    if (!emit_load_pair(st, type, at, a, a_ref, bt, b, b_ref)) return false;
    // The number picks the routine use_routine marks for this comparison; equality on Short and
    // Integer emits no call, and Long and Single use the same number for every relation.
    const int flag = type == BasicType::short_ && ordered    ? 17
                     : type == BasicType::integer && ordered ? 3
                     : type == BasicType::long_              ? 8
                     : type == BasicType::single             ? 13
                                                             : 0;
    if (!use_routine(st, flag)) return false;
    // For = and <> the Z flag decides: = leaves the block when the values differ, <> when they are
    // equal.
    if (!ordered) {
        const std::string jump = rel == "=" ? "JP NZ," : "JP Z,";
        if (type <= BasicType::short_) emit(st, {"SUB L"});
        // OR A clears carry, so SBC HL,DE subtracts exactly DE and sets Z only when the two are
        // equal.
        if (type == BasicType::integer) emit(st, {"OR A", "SBC HL,DE"});
        if (type == BasicType::long_) emit(st, {"CALL C101"});
        if (type == BasicType::single) emit(st, {"CALL C201"});
        emit(st, {jump + exit});
        return true;
    }
    emit(st, {type == BasicType::short_    ? "CALL C01"
              : type == BasicType::integer ? "CALL C001"
              : type == BasicType::long_   ? "CALL C102"
                                           : "CALL C202"});
    // Below: carry, or the sign for the Single comparison.
    const std::string below = type == BasicType::single ? "M," : "C,";
    const std::string not_below = type == BasicType::single ? "P," : "NC,";
    // > fails when a is below or equal to b, so both cases jump out; >= fails only when below.
    if (rel == ">") emit(st, {"JP " + below + exit, "JP Z," + exit});
    if (rel == ">=") emit(st, {"JP " + below + exit});
    if (rel == "<") emit(st, {"JP " + not_below + exit});
    // For <=, equal values skip over the exit jump to a fresh label; otherwise the test fails when
    // a is not below b.
    if (rel == "<=") {
        const std::string lu = new_label(st);
        emit(st, {"JR Z," + lu, "JP " + not_below + exit});
        emit_label_line(st, lu, "");
    }
    return true;
}

bool compile_while_flag(CompilerState& st, const std::string& flag)
{
    return while_flag(st, flag, false);
}

bool compile_while_not_flag(CompilerState& st, const std::string& flag)
{
    return while_flag(st, flag, true);
}

bool compile_while_compare(CompilerState& st, const std::string& a, const std::string& rel,
                           const std::string& b)
{
    // The start label precedes the comparison so that the loop re-tests on every pass.
    open_while(st);
    emit_label_line(st, while_start(st), "");
    return compile_compare(st, a, rel, b, while_end(st));
}

bool compile_wend(CompilerState& st)
{
    if (st.comp_while_depth == 0) return compile_error(st, "Wend without While.");
    // A level marked by mark_while_of_for is a For loop's test, so a Wend reaching it means the
    // loops cross.
    if (level(st.comp_while_of_for, st.comp_while_depth))
        return compile_error(st, "Loops can not cross: Wend found inside an open For loop.");
    close_while(st);
    return true;
}

void close_while(CompilerState& st)
{
    // The jump back to the start closes the loop; the end label after it is where a failed test
    // lands.
    emit(st, {"JP " + while_start(st)});
    emit_label_line(st, while_end(st), "");
    --st.comp_while_depth;
}

void mark_while_of_for(CompilerState& st)
{
    // Marks the current While level as belonging to a For loop, which makes compile_wend refuse to
    // close it.
    set_level(st.comp_while_of_for, st.comp_while_depth, true);
}

std::string innermost_while_end(const CompilerState& st)
{
    // The current level's end label, for code that leaves the innermost While early.
    return while_end(st);
}

bool compile_if_flag(CompilerState& st, const std::string& flag, const std::string& rest)
{
    return if_flag(st, flag, false, rest);
}

bool compile_if_not_flag(CompilerState& st, const std::string& flag, const std::string& rest)
{
    return if_flag(st, flag, true, rest);
}

bool compile_if_compare(CompilerState& st, const std::string& a, const std::string& rel,
                        const std::string& b, const std::string& rest)
{
    open_if(st);
    return compile_compare(st, a, rel, b, if_else_label(st)) && compile_single_line_if(st, rest);
}

bool compile_else(CompilerState& st)
{
    if (st.comp_if_depth == 0) return compile_error(st, "Else without If.");
    if (level(st.comp_if_else_seen, st.comp_if_depth)) return compile_error(st, "Duplicate Else.");
    // The end label is made only now: the jump lets the Then part skip the Else part, and the else
    // label placed after it takes a failed test into the Else part.
    set_level(st.comp_if_end_labels, st.comp_if_depth, new_label(st));
    set_level(st.comp_if_else_seen, st.comp_if_depth, true);
    emit(st, {"JP " + level(st.comp_if_end_labels, st.comp_if_depth)});
    emit_label_line(st, if_else_label(st), "");
    return true;
}

bool compile_endif(CompilerState& st)
{
    if (st.comp_if_depth == 0) return compile_error(st, "Endif without If.");
    const bool else_seen = level(st.comp_if_else_seen, st.comp_if_depth);
    // Without an Else the else label is placed here, so a failed test jumps past the whole body.
    emit_label_line(
        st, else_seen ? level(st.comp_if_end_labels, st.comp_if_depth) : if_else_label(st), "");
    --st.comp_if_depth;
    return true;
}

bool compile_single_line_if(CompilerState& st, const std::string& text)
{
    if (text.empty()) return true;
    // The first " Else " splits the text, its blanks keeping a word such as ElseX from matching;
    // the Else part starts 6 characters later, so "Print X Else Print Y" gives "Print X" and
    // "Print Y".
    const std::size_t cut = text.find(" Else ");
    const std::string then_part = cut == std::string::npos ? text : text.substr(0, cut);
    Words then_words = split_words(then_part);
    if (!compile_if_line_statement(st, then_words, then_part)) return false;
    if (cut != std::string::npos) {
        const std::string else_part = text.substr(cut + 6);
        if (!compile_else(st)) return false;
        Words else_words = split_words(else_part);
        if (!compile_if_line_statement(st, else_words, else_part)) return false;
    }
    // Closes the level the caller opened, so a single-line If never needs an Endif.
    return compile_endif(st);
}

}   // namespace basic
