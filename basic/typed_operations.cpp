/*
 * Emits Z80 assembly for typed BASIC conversions, the four arithmetic operators and the math
 * functions, loading operands into registers by type and storing the result into the destination
 * variable. Boolean and Short travel in A with L as the second operand, Integer in HL with DE, and
 * Long and Single in BC:DE with the left operand pushed on the stack. Operands are resolved
 * through variable_type_ref; a type of none means a constant, which the constant parsers check.
 * Run-time library routines are marked as used through use_routine, which also marks the routines
 * they need. An operand of another type is first converted into the destination or into a
 * temporary from get_temp_variable, and the operation then works on that holder.
 */
#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "basic/runtime_library.h"

namespace basic {

namespace {

struct Operand {
    BasicType type = BasicType::none;
    long ref = 0;
};

// Looks an operand up in scope (the current scope when empty).
Operand lookup(CompilerState& st, const std::string& text, const std::string& scope)
{
    const auto [type, ref] = variable_type_ref(st, text, scope);
    return {type, ref};
}

void debug_comment(CompilerState& st, const std::string& text)
{
    // Written only when dev_debug_comments is on, as an assembler comment after ';'.
    if (st.options.dev_debug_comments) emit_line(st, ";       " + text);
}

// An operand into the registers of type `as` (A, HL or BC:DE); a constant is
// checked against that type.
bool load_as(CompilerState& st, BasicType as, BasicType type, std::string text, long ref)
{
    // A type of none marks a constant; only Boolean and Single constants are validated here. text
    // is a copy, so the caller's text stays unchanged.
    const bool constant = type == BasicType::none;
    switch (as) {
    case BasicType::boolean:
        if (constant && !parse_boolean_const(st, text)) return false;
        return emit_load_a(st, type, text, ref);
    case BasicType::short_: return emit_load_a(st, type, text, ref);
    case BasicType::integer: return emit_load_hl(st, type, text, ref);
    case BasicType::single:
        if (constant && !parse_single_const(st, text)) return false;
        return emit_load_long(st, type, text, ref);
    default: return emit_load_long(st, type, text, ref);
    }
}

bool store_as(CompilerState& st, BasicType as, long ref)
{
    // Relies on the enum order: every type up to short_, Boolean included, is stored from A.
    if (as <= BasicType::short_) return emit_store_a(st, as, ref);
    if (as == BasicType::integer) return emit_store_hl(st, as, ref);
    return emit_store_long(st, as, ref);
}

// Routine flag of an operation in a type, 0 when it needs none.
int arithmetic_flag(BasicType type, const std::string& op)
{
    // Short and Integer add and subtract inline and need no routine; for Long, every operator
    // other than +, - and * gets the last flag, Mod included.
    const bool divides = op == "/" || op == "Mod";
    switch (type) {
    case BasicType::short_: return op == "*" ? 15 : divides ? 16 : 0;
    case BasicType::integer: return op == "*" ? 1 : divides ? 2 : 0;
    case BasicType::long_: return op == "+" ? 4 : op == "-" ? 5 : op == "*" ? 6 : 7;
    default: return op == "+" ? 9 : op == "-" ? 10 : op == "*" ? 11 : 12;
    }
}

// True when operand names dest, an element of dest's array, or an element
// indexed by dest.
bool reads(const std::string& operand, const std::string& dest)
{
    // With dest `i`, `b(i)` reads it; with dest `a(2)`, any element `a(...)` does. Converting into
    // dest would overwrite such an operand, so callers take a temporary instead.
    if (operand == dest) return true;
    const std::size_t open = operand.find('(');
    if (open == std::string::npos || operand.back() != ')') return false;
    const std::string array = operand.substr(0, open);
    const std::string index = operand.substr(open + 1, operand.size() - open - 2);
    const std::size_t dest_open = dest.find('(');
    if (dest_open != std::string::npos && dest.substr(0, dest_open) == array) return true;
    return index == dest;
}

void emit_operation(CompilerState& st, BasicType type, const std::string& op)
{
    switch (type) {
    case BasicType::short_:
        if (op == "+") emit(st, {"ADD A,L"});
        if (op == "-") emit(st, {"SUB L"});
        if (op == "*") emit(st, {"CALL M01", "LD A,L"});
        // The three loads swap A and L, so L holds the left operand and A the right one when D01
        // is called; Mod then takes its result from L.
        if (op == "/" || op == "Mod") emit(st, {"LD H,A", "LD A,L", "LD L,H", "CALL D01"});
        if (op == "Mod") emit(st, {"LD A,L"});
        break;
    case BasicType::integer:
        if (op == "+") emit(st, {"ADD HL,DE"});
        // OR A clears the carry, so SBC HL,DE is a plain subtraction.
        if (op == "-") emit(st, {"OR A", "SBC HL,DE"});
        if (op == "*") emit(st, {"CALL M001"});
        if (op == "/" || op == "Mod") emit(st, {"CALL D001"});
        // Mod takes its result from DE.
        if (op == "Mod") emit(st, {"EX DE,HL"});
        break;
    case BasicType::long_:
        if (op == "+") emit(st, {"CALL A101"});
        if (op == "-") emit(st, {"CALL S101"});
        if (op == "*") emit(st, {"CALL M101"});
        if (op == "/") emit(st, {"CALL D101"});
        if (op == "Mod") emit(st, {"CALL D102"});
        break;
    // Single has no Mod; compile_arithmetic refuses it before getting here.
    default:
        if (op == "+") emit(st, {"CALL A201"});
        if (op == "-") emit(st, {"CALL S201"});
        if (op == "*") emit(st, {"CALL M201"});
        if (op == "/") emit(st, {"CALL D201"});
        break;
    }
}

// Converts a variable operand of another type into a holder of dest's type.
bool hold_converted(CompilerState& st, std::string& operand, const std::string& holder)
{
    if (!compile_conversion(st, holder, operand, "", "")) return false;
    debug_comment(st, holder + " = " + operand);
    operand = holder;
    return true;
}

}   // namespace

bool emit_load_pair(CompilerState& st, BasicType type, BasicType left_type, std::string left,
                    long left_ref, BasicType right_type, std::string right, long right_ref)
{
    // Byte types: left in A, right in L; Boolean constants are normalized to 255 or 0 first.
    if (type <= BasicType::short_) {
        const bool boolean = type == BasicType::boolean;
        if (boolean && left_type == BasicType::none && !parse_boolean_const(st, left)) return false;
        if (boolean && right_type == BasicType::none && !parse_boolean_const(st, right))
            return false;
        return emit_load_a(st, left_type, left, left_ref)
               && emit_load_l(st, right_type, right, right_ref);
    }
    if (type == BasicType::integer)
        return emit_load_hl(st, left_type, left, left_ref)
               && emit_load_de(st, right_type, right, right_ref);
    // Long and Single share BC:DE, so the left value is pushed, BC then DE, before the right one
    // is loaded.
    if (!load_as(st, type, left_type, left, left_ref)) return false;
    emit(st, {"PUSH BC", "PUSH DE"});
    return load_as(st, type, right_type, right, right_ref);
}

bool use_routine(CompilerState& st, int flag)
{
    // Flag 0 means no routine is needed.
    if (flag == 0) return true;
    const RuntimeRoutine* routine = runtime_routine(flag);
    if (!routine)
        return compile_error(st, "Compiler error: the run-time routine number " + decimal(flag)
                                     + " is not available.");
    // Marks the routine and, recursively, every routine it needs.
    st.comp_routine_used[static_cast<std::size_t>(flag)] = true;
    for (int needed : routine->needs)
        if (!use_routine(st, needed)) return false;
    return true;
}

bool compile_conversion(CompilerState& st, const std::string& dest, const std::string& source,
                        const std::string& dest_scope, const std::string& source_scope)
{
    const Operand d = lookup(st, dest, dest_scope);
    if (d.type == BasicType::none) return compile_error(st, "Incorrect argument: '" + dest + "'.");
    const Operand s = lookup(st, source, source_scope);
    // A constant, or a variable already of dest's type, is just loaded and stored with no
    // conversion.
    if (s.type == BasicType::none || s.type == d.type)
        return load_as(st, d.type, s.type, source, s.ref) && store_as(st, d.type, d.ref);
    if (s.type == BasicType::boolean || d.type == BasicType::boolean)
        return compile_error(st, "Boolean variables can not be used in data type conversions.");
    // Routine choice: a conversion to Single looks up the table by source type, a conversion from
    // Single uses 18, and one between integer types needs none.
    static const int to_single_flags[] = {0, 0, 21, 20, 19};
    if (!use_routine(st, d.type == BasicType::single   ? to_single_flags[type_number(s.type)]
                         : s.type == BasicType::single ? 18
                                                       : 0))
        return false;
    // The source is loaded into the registers of its own type, and the code below converts them in
    // place.
    if (!load_as(st, s.type, s.type, source, s.ref)) return false;
    // The conversion by its pair of types, source then destination; to or from
    // Single is a call of the run-time library.
    using T = BasicType;
    // Narrowing keeps the low part: E for Long to Short, DE swapped into HL for Long to Integer, L
    // for Integer to Short.
    const auto from_to = [&](T from, T to) { return s.type == from && d.type == to; };
    // RLCA moves bit 7 into the carry and SBC A,A then gives 0 or 255, which sign-extends into H;
    // the Long cases extend the same way into D, C and B.
    if (from_to(T::short_, T::integer)) emit(st, {"LD L,A", "RLCA", "SBC A,A", "LD H,A"});
    else if (from_to(T::short_, T::long_))
        emit(st, {"LD E,A", "RLCA", "SBC A,A", "LD D,A", "LD C,A", "LD B,A"});
    else if (from_to(T::short_, T::single)) emit(st, {"CALL X301"});
    else if (from_to(T::integer, T::short_)) emit(st, {"LD A,L"});
    else if (from_to(T::integer, T::long_))
        emit(st, {"EX DE,HL", "LD A,D", "RLCA", "SBC A,A", "LD C,A", "LD B,A"});
    else if (from_to(T::integer, T::single)) emit(st, {"EX DE,HL", "CALL X201"});
    else if (from_to(T::long_, T::short_)) emit(st, {"LD A,E"});
    else if (from_to(T::long_, T::integer)) emit(st, {"EX DE,HL"});
    else if (from_to(T::long_, T::single)) emit(st, {"CALL X101"});
    else if (from_to(T::single, T::short_)) emit(st, {"CALL X001", "LD A,E"});
    else if (from_to(T::single, T::integer)) emit(st, {"CALL X001", "EX DE,HL"});
    else emit(st, {"CALL X001"});
    // The converted value is stored in dest's type.
    return store_as(st, d.type, d.ref);
}

bool compile_arithmetic(CompilerState& st, const std::string& dest, const std::string& left_operand,
                        const std::string& op, const std::string& right_operand)
{
    const Operand d = lookup(st, dest, "");
    Operand l = lookup(st, left_operand, "");
    Operand r = lookup(st, right_operand, "");
    if (check_variable_declared(st, d.type, dest)) return false;
    if (check_not_boolean(st, d.type, dest) || check_not_boolean(st, l.type, left_operand)
        || check_not_boolean(st, r.type, right_operand))
        return false;
    // The destination's type decides the operation; constants are loaded as that type.
    const BasicType type = d.type;
    if (type == BasicType::single && op == "Mod")
        return compile_error(st, "Incorrect floating point operation.");
    if (!use_routine(st, arithmetic_flag(type, op))) return false;

    std::string left = left_operand;
    std::string right = right_operand;
    bool converted = false;
    // A left variable of another type is converted into dest itself, unless the right operand
    // reads dest, in which case a temporary holds it.
    if (l.type != BasicType::none && l.type != type) {
        std::string holder = dest;
        if (reads(right, dest)) holder = get_temp_variable(st, type, right + " " + dest);
        if (holder.empty() || !hold_converted(st, left, holder)) return false;
        l = lookup(st, left, "");
        converted = true;
    }
    st.comp_temp_expr_names += " " + left;
    if (r.type != BasicType::none && r.type != type) {
        std::string holder = dest;
        // After a left conversion left is dest, so reads is true and the right operand gets a
        // temporary: Integer x = a + b with Short a and b converts a into x and b into a
        // temporary.
        if (reads(left, dest)) holder = get_temp_variable(st, type, dest);
        if (holder.empty() || !hold_converted(st, right, holder)) return false;
        r = lookup(st, right, "");
        converted = true;
    }
    if (converted) debug_comment(st, dest + " = " + left + " " + op + " " + right);

    // Both loads, the operation and the store all use dest's type.
    if (!emit_load_pair(st, type, l.type, left, l.ref, r.type, right, r.ref)) return false;
    emit_operation(st, type, op);
    return store_as(st, type, d.ref);
}

bool compile_math_function(CompilerState& st, const std::string& dest, const std::string& call)
{
    // Routine 14 is marked for every math function, before the name is checked.
    if (!use_routine(st, 14)) return false;
    static const char* const names[] = {"Sqr", "Sin", "Cos", "Tan", "Exp", "Ln(", "Log"};
    // Names are matched on their first three characters, which is why Ln appears as `Ln(`; the
    // table position picks the routine, so Sin calls F002.
    const std::string head = call.substr(0, 3);
    int entry = 0;
    while (entry < 7 && head != names[entry]) ++entry;
    const std::size_t open = call.find('(');
    if (entry == 7 || open == std::string::npos || call.back() != ')')
        return compile_error(st, "Incorrect argument: '" + call + "'.");
    std::string operand = call.substr(open + 1, call.size() - open - 2);
    const std::string function = call.substr(0, open);
    const Operand d = lookup(st, dest, "");
    Operand o = lookup(st, operand, "");
    if (check_variable_declared(st, d.type, dest) || check_not_boolean(st, d.type, dest)
        || check_not_boolean(st, o.type, operand))
        return false;
    std::string holder;   // the Single temporary, once one is taken
    // An argument of an integer type is converted to Single, into dest when dest is Single,
    // otherwise into a Single temporary.
    if (o.type >= BasicType::short_ && o.type <= BasicType::long_) {
        holder = d.type == BasicType::single
                     ? dest
                     : get_temp_variable(st, BasicType::single, dest + " " + operand);
        if (holder.empty() || !hold_converted(st, operand, holder)) return false;
        o = lookup(st, operand, "");
    }
    if (!load_as(st, BasicType::single, o.type, operand, o.ref)) return false;
    // The argument goes on the stack, and the two POP HL after the call remove it again.
    emit(st, {"PUSH BC", "PUSH DE"});
    emit_instruction(st, "CALL F00" + std::to_string(entry + 1));
    emit(st, {"POP HL", "POP HL"});
    // A Single dest takes the result directly.
    if (d.type == BasicType::single) {
        debug_comment(st, dest + " = " + function + "(" + operand + ")");
        return store_as(st, BasicType::single, d.ref);
    }
    // Otherwise the result goes into the Single holder, taken now if the argument needed no
    // conversion, and is then converted into dest.
    if (holder.empty()) holder = get_temp_variable(st, BasicType::single, dest + " " + operand);
    if (holder.empty() || !store_as(st, BasicType::single, lookup(st, holder, "").ref))
        return false;
    debug_comment(st, holder + " = " + function + "(" + operand + ")");
    if (!compile_conversion(st, dest, holder, "", "")) return false;
    debug_comment(st, dest + " = " + holder);
    return true;
}

}   // namespace basic
