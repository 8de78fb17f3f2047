/*
 * Declares pending DIM variables in the order that decides their places. allocate_variables
 * records the range of variable numbers it adds. On the first pass every pending entry is declared
 * in source order, and comp_dim_var_base records where the first one lands. On the second pass
 * each entry is scored from its first-pass use count, read at that base, and may get a bonus for a
 * small size. Higher scores are declared first.
 */
#include <algorithm>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"

namespace basic {

namespace {

bool declare_pending(CompilerState& st, long i)
{
    // Entries are numbered from 1, and i must lie in 1 to dim_count.
    const PendingDim& d = st.comp_dims[static_cast<std::size_t>(i - 1)];
    st.comp_scope = d.scope;
    st.comp_cur_line = d.line;
    if (!declare_variable(st, d.name, d.type, "")) return false;
    set_var_comment_index(st, i);
    return true;
}

long dim_count(const CompilerState& st)
{
    return static_cast<long>(st.comp_dims.size());
}

bool is_placeholder(const CompilerState& st, long i)
{
    return st.comp_dims[static_cast<std::size_t>(i - 1)].name.empty();
}

bool allocate_in_order(CompilerState& st)
{
    // The second pass reads the use counts from this base, so it must be set before any entry is
    // declared.
    st.comp_dim_var_base = st.comp_var_count();
    clear_var_comments(st);
    for (long i = 1; i <= dim_count(st); ++i)
        if (!declare_pending(st, i)) return false;
    emit_var_comments(st);
    return true;
}

bool allocate_optimized(CompilerState& st)
{
    clear_var_comments(st);
    const long n = dim_count(st);
    st.comp_dim_scores.assign(static_cast<std::size_t>(n), 0);
    for (long i = 1; i <= n; ++i) {
        const std::size_t pass1_var = static_cast<std::size_t>(st.comp_dim_var_base + i - 1);
        const long uses =
            pass1_var < st.comp_var_use_counts.size() ? st.comp_var_use_counts[pass1_var] : 0;
        st.comp_dim_scores[static_cast<std::size_t>(i - 1)] =
            static_cast<long>(round_half_even(uses / 4.0));
    }
    if (st.options.opt_optimize_variables) {
        long top = 0;
        for (long i = 1; i <= n; ++i) {
            if (is_placeholder(st, i)) continue;
            const PendingDim& d = st.comp_dims[static_cast<std::size_t>(i - 1)];
            long size = type_size(d.type);
            std::size_t open = d.name.find('(');
            if (open != std::string::npos)
                size *= static_cast<long>(round_half_even(leading_value(d.name.substr(open + 1))));
            long& score = st.comp_dim_scores[static_cast<std::size_t>(i - 1)];
            if (size <= 25) score += 25 - size;
            top = std::max(top, score);
        }
        // Scores run from the highest down to 0, and equal scores are declared in source order.
        // Placeholders are skipped, unlike on the first pass.
        for (long s = top; s >= 0; --s)
            for (long i = 1; i <= n; ++i)
                if (!is_placeholder(st, i)
                    && st.comp_dim_scores[static_cast<std::size_t>(i - 1)] == s)
                    if (!declare_pending(st, i)) return false;
    } else {
        // Without the option only placeholders are left out, and the source order is kept.
        for (long i = 1; i <= n; ++i)
            if (!is_placeholder(st, i) && !declare_pending(st, i)) return false;
    }
    emit_var_comments(st);
    return true;
}

}   // namespace

bool allocate_variables(CompilerState& st)
{
    // On failure comp_var_last_new is not updated.
    st.comp_var_first_new = st.comp_var_count() + 1;
    if (!(st.comp_second_pass ? allocate_optimized(st) : allocate_in_order(st))) return false;
    st.comp_var_last_new = st.comp_var_count();
    return true;
}

}   // namespace basic
