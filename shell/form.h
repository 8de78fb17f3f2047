#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// The program's windows by form number. window_open and the window settings
// ("Window6 Left", "On Top 8") are keyed by it, so the numbers never change.
enum class Form : int {
    main = 1,
    memory_editor = 2,
    memory_editor_2 = 3,
    memory_editor_3 = 4,
    devices = 5,
    assembler_editor = 6,
    breakpoints = 8,
    disassembler = 9,
    in_prompt = 10,
    basic_editor = 12,
    ieee754 = 13,
    log_viewer = 16,
    interactive_editor = 17,
    ascii_keyboard = 18,
    hex_prompt = 19,
    ports_editor = 20,
    modules = 21,
    watch = 39,
    add_variable = 40,
    change_value = 41,
    update_check = 60,
    bug_report = 61,
    text_viewer = 63,
    basic_editor_2 = 65,
    warnings_viewer = 66,
    help_viewer = 67,
};

inline constexpr std::array<Form, 3> memory_editors = {Form::memory_editor, Form::memory_editor_2,
                                                       Form::memory_editor_3};

// A window setting: "Window<n> <what>" ("Left", "Top", "Height", "Width").
std::string window_key(Form form, std::string_view what);
// The setting of a window's "Always On Top" box: "On Top <n>".
std::string on_top_key(Form form);

// window_open: true while the window is loaded.
class WindowOpen {
public:
    bool& operator[](Form form) { return m_open[static_cast<std::size_t>(form)]; }
    bool operator[](Form form) const { return m_open[static_cast<std::size_t>(form)]; }

private:
    std::array<bool, 101> m_open{};
};

}   // namespace shell
