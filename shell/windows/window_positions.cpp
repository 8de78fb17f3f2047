/*
 * Reads, saves and repairs the stored screen places of windows through the settings store, under a
 * "Left" and a "Top" key per form; a stored text counts by its leading number, rounded to an int.
 */
#include "shell/windows/window_positions.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"

namespace shell {

namespace {
int number_of(const std::string& text)
{
    return platform::rounded_int(platform::leading_number(text));
}
}   // namespace

void reset_window_positions(const platform::SettingsStore& store)
{
    auto reset = [&](Form form, const char* left, const char* top) {
        for (auto [edge, dflt] : {std::pair{"Left", left}, std::pair{"Top", top}}) {
            // Only a place that reads below zero is written back, with its default for that edge;
            // a value of zero or more stays as stored.
            if (number_of(store.get_setting(window_key(form, edge), dflt)) < 0)
                store.save_setting(window_key(form, edge), dflt);
        }
    };
    reset(Form::main, "2000", "1230");
    for (Form form : tool_windows) reset(form, "3000", "1850");
}

TwipPoint stored_place(const platform::SettingsStore& store, Form form, TwipPoint current)
{
    // The current place goes in as text, so a missing key reads back as `current` after the same
    // number parsing.
    return {number_of(store.get_setting(window_key(form, "Left"), std::to_string(current.left))),
            number_of(store.get_setting(window_key(form, "Top"), std::to_string(current.top)))};
}

void save_place(const platform::SettingsStore& store, Form form, TwipPoint place)
{
    store.save_setting(window_key(form, "Left"), std::to_string(place.left));
    store.save_setting(window_key(form, "Top"), std::to_string(place.top));
}

}   // namespace shell
