#include <algorithm>
#include <string_view>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "platform/number_literals.h"

namespace basic {

namespace {

constexpr std::string_view builtin_functions[] = {"Sqr", "Sin", "Cos", "Tan", "Exp", "Ln", "Log"};

std::string without_hash(const std::string& t)
{
    return !t.empty() && t[0] == '#' ? t.substr(1) : t;
}

bool ends_with_call(const std::string& t)
{
    return t.size() >= 2 && t.compare(t.size() - 2, 2, "()") == 0;
}

std::string without_call(const std::string& t)
{
    return ends_with_call(t) ? t.substr(0, t.size() - 2) : t;
}

// The name part of a token, looked up without a copy.
std::string_view name_of(std::string_view t, bool drop_call)
{
    if (!t.empty() && t[0] == '#') t.remove_prefix(1);
    if (drop_call && t.size() >= 2 && t.substr(t.size() - 2) == "()") t.remove_suffix(2);
    return t;
}

bool is_variable_name(CompilerState& st, const std::string& token)
{
    return !variables_named(st, name_of(token, false)).empty();
}

bool is_array_name(CompilerState& st, const std::string& token)
{
    const std::vector<long>& named = variables_named(st, name_of(token, true));
    return std::any_of(named.begin(), named.end(), [&](long i) { return st.var(i).length > 0; });
}

bool is_function_name(const CompilerState& st, const std::string& name)
{
    return last_named(st.comp_funcs, name) >= 0;
}

bool is_math_function_name(const CompilerState& st, const std::string& name)
{
    if (name.size() <= 3)
        for (std::string_view f : builtin_functions)
            if (name == f) return true;
    if (st.comp_funcs.empty()) return false;
    const std::string plain = without_call(name);
    return plain != st.comp_scope && is_function_name(st, plain);
}

bool is_arithmetic(const std::string& t)
{
    return t == "+" || t == "-" || t == "*" || t == "/" || t == "Mod";
}

bool is_operator(CompilerState& st, const std::string& t)
{
    return is_arithmetic(t) || (is_math_function_name(st, t) && !is_function_name(st, t));
}

int precedence(CompilerState& st, const std::string& t)
{
    if (t == "*" || t == "/" || t == "Mod") return 3;
    if (t == "+" || t == "-") return 2;
    return is_operator(st, t) ? 4 : 0;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string t;
    for (const std::string& n : names) t += (t.empty() ? "" : " ") + n;
    return t;
}

// What one expression compilation needs besides the text.
struct Evaluation {
    std::string text;           // the expression as shown in messages
    std::string target;         // an assignment's target, empty for an expression
    std::string target_scope;   // non-empty for an argument copy
    std::string held;           // an element target's index holder
    BasicType hint = BasicType::none;
    bool whole_index = false;    // the expression is an element target's index
    std::string element_array;   // the array of that element target
    // A user Function runs after the expression while its value still waits
    // (an element target's index, while the right side is computed).
    bool calls_follow = false;
    // One past the last user Function call of the postfix, 0 without one: the
    // target holds no partial result before it, since the called body may write
    // the target or call back into this one.
    std::size_t calls_end = 0;
    std::vector<std::string> infix;
    std::vector<std::string> postfix;
    std::vector<std::string> operands;   // the operand tokens met
    std::vector<std::string> trace;
};

bool bad(CompilerState& st, const std::string& what, const std::string& detail)
{
    return compile_error(st, "Bad expression: " + what + crlf + detail);
}

// The words between blanks, each parenthesis and comma a word of its own.
std::vector<std::string> split_words(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = std::string::npos;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        const bool single = c == '(' || c == ')' || c == ',';
        if (c == ' ' || single) {
            if (start != std::string::npos) words.emplace_back(text, start, i - start);
            start = std::string::npos;
            if (single) words.emplace_back(1, c);
        } else if (start == std::string::npos) {
            start = i;
        }
    }
    return words;
}

// True when the words call a user Function, as the conversion to postfix reads them.
bool calls_user_function(const CompilerState& st, const std::vector<std::string>& words)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i + 1] == "(" && is_math_function_name(st, words[i])
            && is_function_name(st, words[i]))
            return true;
    return false;
}

bool tokenize(CompilerState& st, Evaluation& e)
{
    e.infix = split_words(e.text);
    if (count_occurrences(e.text, "(") != count_occurrences(e.text, ")"))
        return bad(st, "Improper use of parentheses.",
                   std::string("Numbers of occurrences for '(' and ')' symbols must be equal.")
                       + crlf + e.text);
    for (std::size_t i = 0; i + 1 < e.infix.size(); ++i) {
        const std::string& tok = e.infix[i];
        if (e.infix[i + 1] != "(") continue;
        if (tok == st.comp_scope && is_function_name(st, tok))
            return bad(st, "Improper function call.",
                       std::string("Function name can be used as a variable only in its own "
                                   "scope.")
                           + crlf + "Function: " + tok);
        if (is_variable_name(st, tok) && !is_function_name(st, tok) && !is_array_name(st, tok))
            return bad(st, "Improper variable use.",
                       "Variable '" + without_hash(tok) + "' not declared as array.");
    }
    return true;
}

bool to_postfix(CompilerState& st, Evaluation& e)
{
    std::vector<std::string> stack;
    stack.reserve(e.infix.size());
    e.postfix.reserve(e.infix.size());
    e.operands.reserve(e.infix.size());
    for (std::size_t i = 0; i < e.infix.size(); ++i) {
        const std::string& t = e.infix[i];
        static const std::string none;
        const std::string& next = i + 1 < e.infix.size() ? e.infix[i + 1] : none;
        if (t == "(") {
            stack.push_back(t);
        } else if (next == "(" && is_math_function_name(st, t)) {
            stack.push_back(is_function_name(st, t) ? t + "()" : t);
        } else if (next == "(" && is_array_name(st, t)) {
            stack.push_back(t + "()");
        } else if (is_operator(st, t)) {
            while (!stack.empty() && is_operator(st, stack.back())
                   && precedence(st, stack.back()) >= precedence(st, t)) {
                e.postfix.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(t);
        } else if (t == "," || t == ")") {
            while (!stack.empty() && stack.back() != "(") {
                e.postfix.push_back(stack.back());
                stack.pop_back();
            }
            if (stack.empty())
                return t == "," ? bad(st, "Improper use of parentheses or commas.", e.text)
                                : bad(st, "Improper use of parentheses.", e.text);
            if (t == ")") {
                stack.pop_back();
                if (!stack.empty()
                    && (is_math_function_name(st, stack.back())
                        || is_array_name(st, stack.back()))) {
                    e.postfix.push_back(stack.back());
                    stack.pop_back();
                }
            }
        } else {
            e.postfix.push_back(t);
            e.operands.push_back(t);
        }
    }
    while (!stack.empty()) {
        if (stack.back() == "(") return bad(st, "Improper use of parentheses.", e.text);
        e.postfix.push_back(stack.back());
        stack.pop_back();
    }
    return true;
}

// Type a step's result needs before widening: the widest operand rating.
BasicType rate_word(CompilerState& st, std::string word)
{
    const BasicType vt = variable_type(st, word);
    if (vt != BasicType::none) return vt == BasicType::boolean ? BasicType::none : vt;
    const long c = find_constant(st, word);
    if (c != 0) word = st.comp_consts[static_cast<std::size_t>(c - 1)].value;
    if (word.find('.') != std::string::npos)
        return text::parse_real(word) < text::real_error ? BasicType::single : BasicType::none;
    std::string literal = word;
    if (resolve_literal(st, literal) != 0) word = "\"" + literal + "\"";
    const double v16 = parse_signed_literal16(word);
    if (v16 >= -128 && v16 <= 127) return BasicType::short_;
    if (v16 >= -32768 && v16 <= 32767) return BasicType::integer;
    const double v32 = parse_signed_literal32(word);
    if (v32 >= -2147483648.0 && v32 <= 2147483647.0) return BasicType::long_;
    return BasicType::none;
}

std::string padded_step(const std::string& line, const std::vector<std::string>& stack)
{
    const std::size_t used = line.size() + 8;   // after the comment's prefix
    const std::size_t blanks = used < 69 ? 79 - used : 10;
    return line + std::string(blanks, ' ') + "stack:" + joined(stack);
}

bool arguments_missing(CompilerState& st, const std::string& name)
{
    return bad(st, "Arguments missing.", "Function: " + name);
}

// The last declared Function of that name; the caller checked the name.
const Function& last_function(const CompilerState& st, const std::string& name)
{
    return st.comp_funcs[static_cast<std::size_t>(last_named(st.comp_funcs, name))];
}

// The result of a call of f may stay in f's result variable unless a later
// call of f would overwrite it before it is used.
bool result_stays(const std::vector<std::string>& postfix, std::size_t j, const std::string& f)
{
    long later = 0;
    for (std::size_t k = j + 1; k < postfix.size(); ++k)
        if (without_call(postfix[k]) == f) ++later;
    if (later == 0) return true;
    if (later == 1 && without_call(postfix.back()) == f) return true;
    return j + 1 < postfix.size() && without_call(postfix[j + 1]) == f;
}

// Whether the result of the call at position j, moved into a temporary of the
// Function's type, would serve where it goes, followed through the rest of the
// postfix as the evaluation takes it: as an operand or a built-in function's
// argument unless Boolean; as the whole-number index of one element of an
// array found here (the target's, when it is the index itself), the element
// going on in its place; as an argument or the result, which a copy converts.
// One that would not serve fails the statement anyway, so a move that only
// another Function's later call asks for is left out and the error names what
// the source holds, as with no later call. The lookup counts no use, so the
// variables keep their order.
bool moved_result_serves(CompilerState& st, const Evaluation& e, std::size_t j)
{
    BasicType type = last_function(st, without_call(e.postfix[j])).type;
    bool element = false;   // an element is no index
    auto indexes = [&](const std::string& array) {
        const bool whole =
            type == BasicType::short_ || type == BasicType::integer || type == BasicType::long_;
        const long found = whole && !element ? variable_in_scope(st, array) : 0;
        if (found == 0) return false;
        type = st.var(found).type;
        element = true;
        return true;
    };
    long above = 0;   // values on the stack above the one followed
    for (std::size_t k = j + 1; k < e.postfix.size(); ++k) {
        const std::string& t = e.postfix[k];
        if (ends_with_call(t) && is_function_name(st, without_call(t))) {
            const long n = last_function(st, without_call(t)).arg_count;
            if (above < n) return true;
            above -= n - 1;
        } else if (is_math_function_name(st, t) && !is_function_name(st, t)) {
            if (above == 0) return type != BasicType::boolean;
        } else if (ends_with_call(t) && is_array_name(st, t)) {
            if (above == 0 && !indexes(without_call(t))) return false;
        } else if (!is_arithmetic(t)) {
            ++above;
        } else if (above <= 1) {
            return type != BasicType::boolean;
        } else {
            --above;
        }
    }
    return e.element_array.empty() || indexes(e.element_array);
}

// True when a user Function is called while the value made at position j still
// waits on the stack, or in the expression's result when calls follow it: any
// call may lead back into the function whose result variable holds it. A value
// taken as an argument of the next call, or used up by an operation first, no
// longer waits.
bool called_while_waiting(CompilerState& st, const Evaluation& e, std::size_t j)
{
    const std::vector<std::string>& postfix = e.postfix;
    long above = 0;   // values on the stack above the one made at j
    for (std::size_t k = j + 1; k < postfix.size(); ++k) {
        const std::string& t = postfix[k];
        if (ends_with_call(t) && is_function_name(st, without_call(t))) {
            const long n = last_function(st, without_call(t)).arg_count;
            return n <= above;   // an argument is copied before the body runs
        }
        if (is_arithmetic(t)) {
            if (above == 0) return false;
            --above;
        } else if (ends_with_call(t) && is_array_name(st, t)) {
            // An element indexed by the value still reads it later.
        } else if (is_operator(st, t)) {
            if (above == 0) return false;
        } else {
            ++above;
        }
    }
    return e.calls_follow;
}

// A call inside an expression compiles further assignments (the argument
// copies); the expression's own temporaries state is kept across it.
bool call_keeping_temporaries(CompilerState& st, const std::string& call)
{
    if (st.comp_temp_names.empty()) st.comp_temp_names.emplace_back();
    if (st.comp_temp_types.empty()) st.comp_temp_types.push_back(BasicType::none);
    const std::string entry_name = st.comp_temp_names[0];
    const BasicType entry_type = st.comp_temp_types[0];
    const long first_free = st.comp_temp_first_free;
    const std::string live = st.comp_temp_expr_names;
    const bool ok = compile_call(st, call);
    st.comp_temp_names[0] = entry_name;
    st.comp_temp_types[0] = entry_type;
    st.comp_temp_first_free = first_free;
    st.comp_temp_expr_names = live;
    return ok;
}

// The temporaries whose values the expression still needs after a call: the
// names on the value stack, the indexes of its element texts and an element
// target's index holder. A function body draws on the same temporaries.
std::vector<std::size_t> waiting_temporaries(const CompilerState& st,
                                             const std::vector<std::string>& v,
                                             const std::string& held)
{
    std::vector<std::size_t> waiting;
    auto note = [&](std::string_view name) {
        for (std::size_t i = 1; i < st.comp_temp_names.size(); ++i)
            if (st.comp_temp_names[i] == name
                && std::find(waiting.begin(), waiting.end(), i) == waiting.end())
                waiting.push_back(i);
    };
    for (const std::string& name : v) {
        const std::size_t open = name.find('(');
        if (open == std::string::npos || name.back() != ')') note(name);
        else note(std::string_view(name).substr(open + 1, name.size() - open - 2));
    }
    if (!held.empty()) note(held);
    return waiting;
}

// Each waiting temporary goes onto the stack before the call and comes back
// after it, so a recursive call keeps its own values too.
bool save_temporaries(CompilerState& st, const std::vector<std::size_t>& waiting)
{
    for (std::size_t i : waiting) {
        const std::string& name = st.comp_temp_names[i];
        const BasicType type = st.comp_temp_types[i];
        const long ref = variable_ref(st, name);
        if (type <= BasicType::short_) {
            if (!emit_load_a(st, type, name, ref)) return false;
            emit(st, {"PUSH AF"});
        } else if (type == BasicType::integer) {
            if (!emit_load_hl(st, type, name, ref)) return false;
            emit(st, {"PUSH HL"});
        } else {
            if (!emit_load_long(st, type, name, ref)) return false;
            emit(st, {"PUSH BC", "PUSH DE"});
        }
    }
    return true;
}

bool restore_temporaries(CompilerState& st, const std::vector<std::size_t>& waiting)
{
    for (std::size_t k = waiting.size(); k-- > 0;) {
        const std::string& name = st.comp_temp_names[waiting[k]];
        const BasicType type = st.comp_temp_types[waiting[k]];
        const long ref = variable_ref(st, name);
        if (type <= BasicType::short_) {
            emit(st, {"POP AF"});
            if (!emit_store_a(st, type, ref)) return false;
        } else if (type == BasicType::integer) {
            emit(st, {"POP HL"});
            if (!emit_store_hl(st, type, ref)) return false;
        } else {
            emit(st, {"POP DE", "POP BC"});
            if (!emit_store_long(st, type, ref)) return false;
        }
    }
    return true;
}

// A free temporary other than the assignment's target. An index never goes to
// the target (an element target would make an element indexed by an element),
// nor does a result made before a user Function call.
std::string temp_beside_target(CompilerState& st, BasicType type, const std::string& live)
{
    const long first = st.comp_temp_first_free;
    st.comp_temp_first_free = std::max(first, 1L);
    std::string name = get_temp_variable(st, type, live);
    st.comp_temp_first_free = first;
    return name;
}

bool evaluate_function_call(CompilerState& st, Evaluation& e, std::size_t j,
                            std::vector<std::string>& v)
{
    const std::string f = without_call(e.postfix[j]);
    const Function& function = last_function(st, f);
    const std::size_t n = static_cast<std::size_t>(function.arg_count);
    if (v.size() < n)
        return j <= n ? arguments_missing(st, f)
                      : bad(st, "Arguments missing somewhere...", e.text);
    std::string arguments;
    for (std::size_t k = v.size() - n; k < v.size(); ++k)
        arguments += (arguments.empty() ? "" : ", ") + v[k];
    v.resize(v.size() - n);
    const BasicType result_type = function.type;
    std::string dest = f;
    const std::string live = joined(v) + (e.held.empty() ? "" : " " + e.held);
    // A later call of f itself always moves the result; a move for any other later
    // call is made only where the moved value could serve.
    if (!result_stays(e.postfix, j, f)
        || (called_while_waiting(st, e, j) && moved_result_serves(st, e, j)))
        dest = j + 1 < e.calls_end ? temp_beside_target(st, result_type, live)
                                   : get_temp_variable(st, result_type, live);
    if (dest.empty()) return false;
    const std::vector<std::size_t> waiting = waiting_temporaries(st, v, e.held);
    if (!save_temporaries(st, waiting) || !call_keeping_temporaries(st, f + "(" + arguments + ")")
        || !restore_temporaries(st, waiting))
        return false;
    if (dest != f && !compile_conversion(st, dest, f, "", "")) return false;
    v.push_back(dest);
    if (st.options.dev_debug_comments) {
        const std::string line = "Call " + f + "(" + arguments + ")";
        if (dest == f) {
            e.trace.push_back(padded_step(line, v));
        } else {
            e.trace.push_back(line);
            e.trace.push_back(padded_step(dest + " = " + f, v));
        }
    }
    return true;
}

bool evaluate_math_function(CompilerState& st, Evaluation& e, std::size_t j,
                            std::vector<std::string>& v)
{
    const std::string& t = e.postfix[j];
    if (v.empty())
        return j <= 1 ? arguments_missing(st, t)
                      : bad(st, "Arguments missing somewhere...", e.text);
    const std::string argument = v.back();
    v.pop_back();
    const std::string live = joined(v) + (e.held.empty() ? "" : " " + e.held);
    std::string dest;
    if (!e.target.empty() && e.target_scope.empty() && j == e.postfix.size() - 1) dest = e.target;
    else if (j < e.calls_end) dest = temp_beside_target(st, BasicType::single, live);
    else dest = get_temp_variable(st, BasicType::single, live);
    if (dest.empty()) return false;
    st.comp_temp_expr_names = live;
    const bool ok = compile_math_function(st, dest, t + "(" + argument + ")");
    st.comp_temp_expr_names.clear();
    if (!ok) return false;
    v.push_back(dest);
    if (st.options.dev_debug_comments)
        e.trace.push_back(padded_step(dest + " = " + t + "(" + argument + ")", v));
    return true;
}

// The operation steps that compute an array index: `last` marks the step whose
// result is the index, `inside` every step whose result flows into one. A
// value's steps stand in one run of the postfix, from its first token on.
struct IndexSteps {
    std::vector<bool> last;
    std::vector<bool> inside;
};

IndexSteps index_steps(CompilerState& st, const std::vector<std::string>& postfix)
{
    IndexSteps marks{std::vector<bool>(postfix.size(), false),
                     std::vector<bool>(postfix.size(), false)};
    struct Value {
        std::size_t first;   // postfix position of the value's first token
        long step;           // position of the step that made it, -1 for an operand
    };
    std::vector<Value> values;
    for (std::size_t j = 0; j < postfix.size(); ++j) {
        const std::string& t = postfix[j];
        if (ends_with_call(t) && is_array_name(st, t) && !is_function_name(st, without_call(t))) {
            if (values.empty()) break;
            Value& index = values.back();
            if (index.step >= 0) marks.last[static_cast<std::size_t>(index.step)] = true;
            for (std::size_t k = index.first; k < j; ++k)
                if (is_arithmetic(postfix[k])) marks.inside[k] = true;
            index.step = -1;
        } else if (is_arithmetic(t)) {
            if (values.size() < 2) break;
            values.pop_back();
            values.back().step = static_cast<long>(j);
        } else if (ends_with_call(t) || is_operator(st, t)) {
            // A call takes its arguments and leaves a variable, never a step.
            const bool call = ends_with_call(t) && is_function_name(st, without_call(t));
            const std::size_t n =
                call ? static_cast<std::size_t>(last_function(st, without_call(t)).arg_count) : 1;
            if (values.size() < n) break;
            const std::size_t first = n == 0 ? j : values[values.size() - n].first;
            values.resize(values.size() - n);
            values.push_back({first, -1});
        } else {
            values.push_back({j, -1});
        }
    }
    return marks;
}

bool evaluate(CompilerState& st, Evaluation& e, std::string& result)
{
    const IndexSteps index = index_steps(st, e.postfix);
    for (std::size_t j = 0; j < e.postfix.size(); ++j)
        if (ends_with_call(e.postfix[j]) && is_function_name(st, without_call(e.postfix[j])))
            e.calls_end = j + 1;
    // math_after[j]: a function call follows position j.
    std::vector<bool> math_after(e.postfix.size() + 1, false);
    for (std::size_t j = e.postfix.size(); j-- > 0;)
        math_after[j] =
            math_after[j + 1]
            || (j + 1 < e.postfix.size() && is_math_function_name(st, e.postfix[j + 1]));
    std::vector<std::string> v;
    v.reserve(e.postfix.size());
    const bool debug = st.options.dev_debug_comments;
    const std::size_t last = e.postfix.size() - 1;
    for (std::size_t j = 0; j < e.postfix.size(); ++j) {
        const std::string& t = e.postfix[j];
        if (ends_with_call(t) && is_function_name(st, without_call(t))) {
            if (!evaluate_function_call(st, e, j, v)) return false;
            continue;
        }
        if (is_math_function_name(st, t) && !is_function_name(st, t)) {
            if (!evaluate_math_function(st, e, j, v)) return false;
            continue;
        }
        if (ends_with_call(t) && is_array_name(st, t)) {
            if (v.empty())
                return j <= 1
                           ? bad(st, "Array index missing.", "Array variable: " + without_call(t))
                           : bad(st, "Arguments missing somewhere...", e.text);
            const std::string element = without_call(t) + "(" + v.back() + ")";
            v.back() = element;
            if (debug) e.trace.push_back("Array: " + element);
            continue;
        }
        if (!is_arithmetic(t)) {
            v.push_back(t);
            if (debug && is_function_name(st, t)) e.trace.push_back("Function as variable: " + t);
            continue;
        }
        if (v.size() < 2) return bad(st, "Arguments missing somewhere...", e.text);
        const std::string right = v.back();
        v.pop_back();
        const std::string left = v.back();
        v.pop_back();
        BasicType type = std::max(rate_word(st, left), rate_word(st, right));
        if (type == BasicType::short_ && !st.options.allow_byte_temp_results)
            type = BasicType::integer;
        if (e.whole_index || index.inside[j]) {
            // An element is the same whatever the target: its index is a whole
            // number of at least 16 bits.
            if (type != BasicType::none && (type < BasicType::integer || type == BasicType::single))
                type = BasicType::integer;
            if (e.hint >= BasicType::integer && e.hint != BasicType::single && !math_after[j]
                && type < e.hint)
                type = e.hint;
        } else if (e.hint >= BasicType::integer && !math_after[j] && type < e.hint) {
            type = e.hint;
        }
        if (type == BasicType::none)
            return bad(st, "Incorrect argument(s) in the expression.",
                       left + " " + t + " " + right);
        const std::string live = joined(v) + (e.held.empty() ? "" : " " + e.held);
        std::string dest;
        if (!e.target.empty() && e.target_scope.empty() && j == last) dest = e.target;
        else if (index.last[j] || j < e.calls_end) dest = temp_beside_target(st, type, live);
        else dest = get_temp_variable(st, type, live);
        if (dest.empty()) return false;
        st.comp_temp_expr_names = live;
        const bool ok = compile_arithmetic(st, dest, left, t, right);
        st.comp_temp_expr_names.clear();
        if (!ok) return false;
        v.push_back(dest);
        if (debug) e.trace.push_back(padded_step(dest + " = " + left + " " + t + " " + right, v));
    }
    if (v.size() != 1) return bad(st, "Too many arguments somewhere...", e.text);
    result = v.front();
    return true;
}

void reset_temp_entry(CompilerState& st)
{
    if (st.comp_temp_names.empty()) {
        st.comp_temp_names.emplace_back();
        st.comp_temp_types.push_back(BasicType::none);
    }
    st.comp_temp_names[0].clear();
    st.comp_temp_types[0] = BasicType::none;
    st.comp_temp_first_free = 1;
}

void emit_trace(CompilerState& st, const Evaluation& e, const std::string& original)
{
    if (!st.options.dev_debug_comments) return;
    emit_line(st, ";       Original: " + original);
    if (!e.target_scope.empty()) emit_line(st, ";            xscopeleft = " + e.target_scope);
    emit_line(st, ";       Infix: " + joined(e.infix));
    emit_line(st, ";       Postfix: " + joined(e.postfix));
    emit_line(st, ";       Execution:");
    for (const std::string& l : e.trace) emit_line(st, ";       " + l);
}

}   // namespace

std::string get_temp_variable(CompilerState& st, BasicType type, const std::string& exclusion)
{
    if (st.comp_temp_names.empty()) reset_temp_entry(st);
    const long count = static_cast<long>(st.comp_temp_names.size()) - 1;
    for (long i = st.comp_temp_first_free; i <= count; ++i) {
        const std::string& name = st.comp_temp_names[static_cast<std::size_t>(i)];
        if (st.comp_temp_types[static_cast<std::size_t>(i)] == type && !name.empty()
            && exclusion.find(name) == std::string::npos
            && st.comp_temp_expr_names.find(name) == std::string::npos)
            return name;
    }
    return declare_temp_variable(st, type);
}

std::string declare_temp_variable(CompilerState& st, BasicType type)
{
    if (st.comp_temp_names.empty()) reset_temp_entry(st);
    const std::string name = "quillmarn_temp_" + to_lower(type_word(type)) + "_"
                             + decimal(static_cast<long long>(st.comp_temp_names.size()));
    if (!declare_variable(st, name, type, "global")) return {};
    st.comp_temp_names.push_back(name);
    st.comp_temp_types.push_back(type);
    return name;
}

namespace {

bool expression(CompilerState& st, Evaluation& e, std::string& result)
{
    if (!tokenize(st, e) || !to_postfix(st, e)) return false;
    reset_temp_entry(st);
    if (!evaluate(st, e, result)) return false;
    emit_trace(st, e, e.text);
    if (st.options.dev_debug_comments) emit_line(st, ";       Output: " + result);
    return true;
}

}   // namespace

bool compile_expression(CompilerState& st, const std::string& text, std::string& result,
                        BasicType hint)
{
    Evaluation e;
    e.text = text;
    e.hint = hint;
    return expression(st, e, result);
}

bool compile_assignment(CompilerState& st, const std::string& statement,
                        const std::string& target_scope)
{
    const std::size_t eq = statement.find(" = ");
    if (eq == std::string::npos) return compile_error(st, "Bad expression: '=' symbol missing.");
    Evaluation e;
    e.target = statement.substr(0, eq);
    e.text = statement.substr(eq + 3);
    e.target_scope = target_scope;
    const std::string original = e.target + " = " + e.text;
    const std::size_t open = e.target.find('(');
    std::string array;
    if (open != std::string::npos && e.target.back() == ')') {
        array = e.target.substr(0, open);
        if (is_math_function_name(st, array))
            return bad(st, "Improper function call.",
                       std::string("Function call can not be used as the result of the "
                                   "expression.")
                           + crlf + "Function: " + array);
        if (is_variable_name(st, array) && !is_array_name(st, array))
            return bad(st, "Improper variable use.",
                       "Variable '" + array + "' not declared as array.");
        Evaluation index;
        index.text = e.target.substr(open);
        index.whole_index = true;
        index.element_array = array;
        // The index waits until the element is stored: a call on the right side
        // must not find it in a Function's result variable.
        index.calls_follow = calls_user_function(st, split_words(e.text));
        if (!expression(st, index, e.held)) return false;
        e.target = array + "(" + e.held + ")";
    }
    if (!tokenize(st, e) || !to_postfix(st, e)) return false;
    const BasicType type = variable_type_ref(st, e.target, target_scope).first;
    if (type == BasicType::none)
        return compile_error(st, std::string("The result of complex math expression must be a "
                                             "valid variable.")
                                     + crlf + "Argument: " + e.target);
    e.hint = type == BasicType::short_ && !st.options.allow_byte_temp_results ? BasicType::integer
                                                                              : type;
    reset_temp_entry(st);
    const bool reads_target = std::any_of(
        e.operands.begin(), e.operands.end(),
        [&](const std::string& w) { return w == e.target || (!array.empty() && w == array); });
    const bool array_read =
        !array.empty() && std::find(e.infix.begin(), e.infix.end(), array) != e.infix.end();
    if (type >= BasicType::short_ && target_scope.empty() && !reads_target && !array_read) {
        st.comp_temp_names[0] = e.target;
        st.comp_temp_types[0] = type;
        st.comp_temp_first_free = 0;
    }
    std::string result;
    const bool ok = evaluate(st, e, result);
    reset_temp_entry(st);
    if (!ok) return false;
    if (result != e.target || !target_scope.empty()) {
        if (!compile_conversion(st, e.target, result, target_scope, "")) return false;
        if (st.options.dev_debug_comments) e.trace.push_back(e.target + " = " + result);
    }
    st.comp_temp_expr_names.clear();
    emit_trace(st, e, original);
    return true;
}

}   // namespace basic
