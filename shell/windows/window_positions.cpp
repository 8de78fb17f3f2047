#include "shell/windows/window_positions.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"

namespace shell {

namespace {
std::string key(int form_number, const char* edge)
{
    return "Window" + std::to_string(form_number) + " " + edge;
}

int number_of(const std::string& text)
{
    return platform::rounded_int(platform::leading_number(text));
}
}  // namespace

void reset_window_positions(const platform::SettingsStore& store)
{
    for (int n : placed_windows) {
        const char* left = n == 1 ? "2000" : "3000";
        const char* top = n == 1 ? "1230" : "1850";
        for (auto [edge, dflt] : {std::pair{"Left", left}, std::pair{"Top", top}}) {
            if (number_of(store.get_setting(key(n, edge), dflt)) < 0)
                store.save_setting(key(n, edge), dflt);
        }
    }
}

TwipPoint stored_place(const platform::SettingsStore& store, int form_number, TwipPoint current)
{
    return {number_of(store.get_setting(key(form_number, "Left"), std::to_string(current.left))),
            number_of(store.get_setting(key(form_number, "Top"), std::to_string(current.top)))};
}

void save_place(const platform::SettingsStore& store, int form_number, TwipPoint place)
{
    store.save_setting(key(form_number, "Left"), std::to_string(place.left));
    store.save_setting(key(form_number, "Top"), std::to_string(place.top));
}

}  // namespace shell
