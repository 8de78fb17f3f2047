#include "look/theme_state.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"

namespace look {

ThemeState load_color_theme(const platform::SettingsStore& store)
{
    ThemeState s;
    s.theme_name = store.get_setting("Color Theme", default_theme_name);
    // A border style other than none or single draws nothing sensible: any number
    // but 0 counts as a border, and a text without a number as none.
    s.theme_border = platform::rounded_int(
                         platform::leading_number(store.get_setting("Color Theme Border", "1")))
                     != 0;
    // An empty name would otherwise leave every colour black, text on background.
    if (const Theme* t = find_theme(s.theme_name)) s.theme = t;
    return s;
}

void save_theme_name(const platform::SettingsStore& store, const std::string& name)
{
    store.save_setting("Color Theme", name);
}

void save_theme_border(const platform::SettingsStore& store, bool border)
{
    store.save_setting("Color Theme Border", border ? "1" : "0");
}

}   // namespace look
