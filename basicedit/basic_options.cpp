#include "basicedit/basic_options.h"

#include "platform/settings_store.h"

namespace basicedit {

CompilerOptionValues read_compiler_options(const platform::SettingsStore& store)
{
    CompilerOptionValues values;
    for (const CompilerOptionItem& item : compiler_option_items)
        values.*item.value = store.get_setting_long(item.key, values.*item.value);
    return values;
}

int toggle_compiler_option(CompilerOptionValues& values, const CompilerOptionItem& item,
                           platform::SettingsStore& store)
{
    int& value = values.*item.value;
    value = value == 1 ? 0 : 1;
    store.save_setting_long(item.key, value);
    return value;
}

basic::CompileOptions compile_options(const CompilerOptionValues& values,
                                      const platform::SettingsStore& store,
                                      const std::string& folder, const std::string& clock_text)
{
    basic::CompileOptions o;
    o.last_path = folder;
    o.clock_text = clock_text;
    o.opt_show_warnings = values.show_warnings == 1;
    o.opt_skip_unused = values.skip_unused == 1;
    o.opt_init_variables = values.init_variables == 1;
    o.opt_optimize_variables = values.optimize_variables == 1;
    o.allow_byte_temp_results =
        store.get_setting_long("Complex Expressions - Allow Byte Temp Results", 1) != 0;
    return o;
}

}   // namespace basicedit
