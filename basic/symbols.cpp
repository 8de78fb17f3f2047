/*
 * Looks up variables and constants by name, in the current scope first and then in the global one,
 * and turns operand text (a variable or an array element) into a type and an offset reference.
 * variables_named keeps a name-to-index map that grows along with comp_vars; variable_in_scope,
 * find_variable and resolve_operand build on it. Variable and constant indices are 1-based, and 0
 * means not found. The check_ functions report compile errors, new_label makes numbered labels and
 * next_argument splits argument lists.
 */
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

namespace basic {

namespace {

// Only digits that spell k exactly pass, so `007` or `+7` is not plain even when k is 7.
bool is_plain_decimal(const std::string& t, long long k)
{
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t == decimal(k);
}

// A type of none with ref 0 means the operand did not resolve.
struct Resolved {
    BasicType type = BasicType::none;
    long ref = 0;
};

Resolved resolve_operand(CompilerState& st, const std::string& text)
{
    if (st.comp_vars.empty()) return {};
    if (text.find('(') == std::string::npos && text.find(')') == std::string::npos) {
        long i = find_variable(st, text);
        if (i == 0) return {};
        return {st.var(i).type, st.var(i).offset};
    }
    std::size_t open = text.find('(');
    // With any parenthesis present, the form must be name(index) with ')' as the last character.
    if (open == std::string::npos || text.back() != ')') return {};
    const std::string name = text.substr(0, open);
    const std::string index = text.substr(open + 1, text.size() - open - 2);
    // k is the leading numeric value of the index rounded half to even; it is used as a literal
    // index only when the index text is plain decimal.
    const long long k = round_half_even(leading_value(index));
    long a = find_variable(st, name);
    long o = a ? st.var(a).offset : 0;
    BasicType t = a ? st.var(a).type : BasicType::none;
    long ix = find_variable(st, index);
    long io = ix ? st.var(ix).offset : 0;
    BasicType it = ix ? st.var(ix).type : BasicType::none;
    const long size = type_size(t);
    // In floating point: a huge written index must not wrap round into range.
    const double element = static_cast<double>(o) + static_cast<double>(size) * k;
    // A literal index resolves to the element's own reference, but only while that stays at or
    // below -size; for example o = -20, size 2 and k = 3 give element -14.
    if (is_plain_decimal(index, k) && k >= 0 && element <= -size)
        return {t, static_cast<long>(element)};
    // An index held in a Short, Integer or Long variable packs both offsets into one ref, |o| *
    // variable_index_ref + |io|; an index of any other type does not resolve.
    if (it == BasicType::short_ || it == BasicType::integer || it == BasicType::long_) {
        if (t == BasicType::none) return {};
        return {t, std::labs(o) * variable_index_ref + std::labs(io)};
    }
    return {};
}

}   // namespace

const std::vector<long>& variables_named(CompilerState& st, std::string_view name)
{
    // The index only grows; if comp_vars has become shorter than what was indexed, the index is
    // rebuilt from scratch.
    if (st.comp_var_indexed > st.comp_vars.size()) {
        st.comp_var_index.clear();
        st.comp_var_indexed = 0;
    }
    // Adds the variables appended since the last call as 1-based positions in comp_vars, so each
    // name's list stays in increasing order.
    for (; st.comp_var_indexed < st.comp_vars.size(); ++st.comp_var_indexed)
        st.comp_var_index[st.comp_vars[st.comp_var_indexed].name].push_back(
            static_cast<long>(st.comp_var_indexed) + 1);
    // An unknown name gets a shared empty list, so the function can always return a reference.
    static const std::vector<long> none;
    const auto same_name = st.comp_var_index.find(name);
    return same_name == st.comp_var_index.end() ? none : same_name->second;
}

long variable_in_scope(CompilerState& st, std::string_view name)
{
    // The current scope wins over global; within a scope the lowest index with that name is taken.
    const std::vector<long>& same_name = variables_named(st, name);
    for (long i : same_name)
        if (st.var(i).scope == st.comp_scope) return i;
    for (long i : same_name)
        if (st.var(i).scope == "global") return i;
    return 0;
}

long find_variable(CompilerState& st, const std::string& name)
{
    const long found = variable_in_scope(st, name);
    // Only on the first pass, uses of variables in the comp_var_first_new to comp_var_last_new
    // range are counted, saturating at 255 so the byte never wraps.
    if (found && !st.comp_second_pass && found >= st.comp_var_first_new
        && found <= st.comp_var_last_new
        && found <= static_cast<long>(st.comp_var_use_counts.size())) {
        std::uint8_t& count = st.comp_var_use_counts[static_cast<std::size_t>(found - 1)];
        if (count < 255) ++count;
    }
    return found;
}

BasicType variable_type(CompilerState& st, const std::string& text)
{
    return resolve_operand(st, text).type;
}

long variable_ref(CompilerState& st, const std::string& text)
{
    return resolve_operand(st, text).ref;
}

std::pair<BasicType, long> variable_type_ref(CompilerState& st, const std::string& text)
{
    const Resolved r = resolve_operand(st, text);
    return {r.type, r.ref};
}

std::pair<BasicType, long> variable_type_ref(CompilerState& st, const std::string& text,
                                             const std::string& scope)
{
    // An empty scope means the current one; otherwise comp_scope is swapped in for the lookup and
    // restored afterwards.
    if (scope.empty()) return variable_type_ref(st, text);
    const std::string saved = st.comp_scope;
    st.comp_scope = scope;
    const std::pair<BasicType, long> found = variable_type_ref(st, text);
    st.comp_scope = saved;
    return found;
}

// Returns the type of the first variable at that offset, or none if no variable sits there.
BasicType type_at_offset(const CompilerState& st, long offset)
{
    for (const Variable& v : st.comp_vars)
        if (v.offset == offset) return v.type;
    return BasicType::none;
}

// Same order as for variables: the current scope first, then global; the result is 1-based, and 0
// means absent.
long find_constant(const CompilerState& st, const std::string& name)
{
    for (std::size_t i = 0; i < st.comp_consts.size(); ++i)
        if (st.comp_consts[i].scope == st.comp_scope && st.comp_consts[i].name == name)
            return static_cast<long>(i) + 1;
    for (std::size_t i = 0; i < st.comp_consts.size(); ++i)
        if (st.comp_consts[i].scope == "global" && st.comp_consts[i].name == name)
            return static_cast<long>(i) + 1;
    return 0;
}

bool check_name_syntax(CompilerState& st, const std::string& name)
{
    // Only a missing name is reported here; a malformed name just returns false and leaves the
    // message to the caller.
    if (name.empty()) {
        compile_error(st, "Variable name missing...");
        return false;
    }
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

bool check_name_free(CompilerState& st, const std::string& name)
{
    // A name equal to the current scope's name is refused without a message.
    if (name == st.comp_scope) return false;
    long k = find_basic_keyword(st.keywords, name);
    if (k != 0 && st.keywords.basic_keyword_reserved[static_cast<std::size_t>(k - 1)])
        return compile_error(st, "Reserved system keyword '"
                                     + st.keywords.basic_keywords[static_cast<std::size_t>(k - 1)]
                                     + "' used for user element name.");
    for (const auto& [n, scope] : st.comp_user_names)
        if (n == name && scope == st.comp_scope)
            return compile_error(st, "User element name already used within the same scope.");
    // A free name is recorded, so asking again for the same name in the same scope fails.
    st.comp_user_names.emplace_back(name, st.comp_scope);
    return true;
}

// check_not_boolean, check_not_call and check_variable_declared return true when they have
// reported an error, meaning the caller must stop.
bool check_not_boolean(CompilerState& st, BasicType type, const std::string& text)
{
    if (type != BasicType::boolean) return false;
    compile_error(st, "Boolean data type variable can not be used here: '" + text + "'.");
    return true;
}

bool check_not_call(CompilerState& st, const std::string& text)
{
    const std::size_t open = text.find('(');
    // Refused when the text before the first '(' names a function.
    if (open == std::string::npos || last_named(st.comp_funcs, text.substr(0, open)) < 0)
        return false;
    compile_error(st, "Incorrect argument: '" + text + "'.");
    return true;
}

bool check_variable_declared(CompilerState& st, BasicType type, const std::string& text)
{
    if (type != BasicType::none) return false;
    // A syntactically valid name is taken to be undeclared; anything else was not a variable to
    // begin with.
    if (check_name_syntax(st, text)) compile_error(st, "Variable not declared: '" + text + "'.");
    else compile_error(st, "Variable argument expected here: '" + text + "'.");
    return true;
}

std::string new_label(CompilerState& st)
{
    // The counter rises before use and is padded to four digits, so 42 gives L0042 and 12345 gives
    // L12345.
    ++st.comp_label_counter;
    // Four digits at least; past L9999 every digit stays, so no label repeats.
    std::string digits = decimal(st.comp_label_counter);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "L" + digits;
}

std::string next_argument(std::string& list)
{
    // masked has the same length as list, with quoted text and the inside of parentheses blanked,
    // so the first comma found in it is at top level and its position is valid in list.
    std::string masked = list;
    bool quoted = false;
    int depth = 0;
    for (char& c : masked) {
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                c = ' ';
            }
        } else if (depth > 0) {
            if (c == '(') ++depth;
            // The closing parenthesis of the outermost pair is kept rather than blanked, and so is
            // the opening one.
            if (c == ')' && --depth == 0) continue;
            c = ' ';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            depth = 1;
        }
    }
    // For example `a(1,2), "x,y"` returns `a(1,2)` and leaves `"x,y"` in list; without a comma the
    // whole list is returned and list is emptied.
    std::size_t comma = masked.find(',');
    if (comma == std::string::npos) {
        std::string all = list;
        list.clear();
        return all;
    }
    std::string first = list.substr(0, comma);
    // Only the remainder is trimmed; the returned first argument keeps any trailing spaces.
    list = trim(list.substr(comma + 1));
    return first;
}

}   // namespace basic
