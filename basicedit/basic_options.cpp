/*
 * Reads, checks and toggles the seven compiler options through the compiler_option_items table,
 * keeping each item's stored number beside its bool. An item's slot in stored comes from its
 * address in that array, so every item passed in must be an element of compiler_option_items
 * itself, not a copy.
 */
#include "basicedit/basic_options.h"

#include "platform/settings_store.h"

namespace basicedit {

namespace {

std::size_t index_of(const CompilerOptionItem& item)
{
    // The pointer difference is only meaningful for a reference into compiler_option_items; a
    // copied item gives an index outside the array.
    return static_cast<std::size_t>(&item - compiler_option_items.data());
}

bool reads_on(const CompilerOptionItem& item, long stored)
{
    // A stored 2, for example, reads on for the assistant and the compile progress and off for the
    // rest. It leaves the item unchecked either way.
    return stored == 1 || (item.on_unless_zero && stored != 0);
}

}   // namespace

CompilerOptionValues read_compiler_options(const platform::SettingsStore& store)
{
    CompilerOptionValues values;
    for (const CompilerOptionItem& item : compiler_option_items) {
        long& stored = values.stored[index_of(item)];
        stored = store.get_setting_long(item.key, stored);
        values.*item.value = reads_on(item, stored);
    }
    return values;
}

bool compiler_option_checked(const CompilerOptionValues& values, const CompilerOptionItem& item)
{
    return values.stored[index_of(item)] == 1;
}

bool toggle_compiler_option(CompilerOptionValues& values, const CompilerOptionItem& item,
                            platform::SettingsStore& store)
{
    long& stored = values.stored[index_of(item)];
    // Any value other than 1, such as an odd 2, becomes 1, so the first click on an unchecked item
    // always turns it on.
    stored = stored == 1 ? 0 : 1;
    values.*item.value = stored == 1;
    store.save_setting_long(item.key, stored);
    return stored == 1;
}

basic::CompileOptions compile_options(const CompilerOptionValues& values,
                                      const platform::SettingsStore& store,
                                      const std::string& folder, const std::string& clock_text)
{
    basic::CompileOptions o;
    o.last_path = folder;
    o.clock_text = clock_text;
    o.opt_show_warnings = values.show_warnings;
    o.opt_skip_unused = values.skip_unused;
    o.opt_init_variables = values.init_variables;
    o.opt_optimize_variables = values.optimize_variables;
    o.allow_byte_temp_results =
        store.get_setting_long("Complex Expressions - Allow Byte Temp Results", 1) != 0;
    return o;
}

}   // namespace basicedit
