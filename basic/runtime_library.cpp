/*
 * Collects the routines of all run-time groups into one table indexed by flag, then turns them
 * into output lines. runtime_routine and runtime_routine_for_label search that table.
 * runtime_library_text walks flags 1 to runtime_flag_count in order and, for each set flag,
 * appends runtime_routine_text: the routine's title comment followed by its formatted lines.
 */
#include "basic/runtime_library.h"

#include "basic/runtime_blocks.h"

#include <algorithm>
#include <array>

namespace basic {

namespace {

// The routines by flag, built once; the texts never change.
const std::array<RuntimeRoutine, runtime_flag_count + 1>& routine_table()
{
    // The table is filled on the first call. Slot 0, and any flag that no group supplies, keeps a
    // default routine whose flag is 0.
    static const auto table = [] {
        std::array<RuntimeRoutine, runtime_flag_count + 1> t{};
        for (auto group :
             {runtime::integer_routines, runtime::long_routines, runtime::single_routines,
              runtime::conversion_routines, runtime::print_routines, runtime::math_routines}) {
            for (RuntimeRoutine& r : group()) t[static_cast<std::size_t>(r.flag)] = std::move(r);
        }
        return t;
    }();
    return table;
}

}   // namespace

const RuntimeRoutine* runtime_routine(int flag)
{
    if (flag < 1 || flag > runtime_flag_count) return nullptr;
    const RuntimeRoutine& r = routine_table()[static_cast<std::size_t>(flag)];
    // Because of those flag-0 defaults, the stored flag is compared with the request, so an
    // unfilled slot yields nullptr.
    return r.flag == flag ? &r : nullptr;
}

const RuntimeRoutine* runtime_routine_for_label(std::string_view label)
{
    for (const RuntimeRoutine& r : routine_table()) {
        if (std::find(r.entries.begin(), r.entries.end(), label) != r.entries.end()) return &r;
    }
    return nullptr;
}

std::string runtime_line_text(const RuntimeLine& line)
{
    if (line.label.empty()) return "\t" + line.instruction;
    return line.label + ":\t" + line.instruction;
}

std::vector<std::string> runtime_routine_text(int flag)
{
    std::vector<std::string> out;
    const RuntimeRoutine* r = runtime_routine(flag);
    if (!r) return out;
    out.reserve(r->lines.size() + 1);
    out.push_back(r->comment);
    for (const RuntimeLine& line : r->lines) out.push_back(runtime_line_text(line));
    return out;
}

std::vector<std::string> runtime_library_text(const std::vector<bool>& used)
{
    std::vector<std::string> out;
    for (int flag = 1; flag <= runtime_flag_count; ++flag) {
        if (static_cast<std::size_t>(flag) >= used.size() || !used[flag]) continue;
        std::vector<std::string> text = runtime_routine_text(flag);
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

}   // namespace basic
