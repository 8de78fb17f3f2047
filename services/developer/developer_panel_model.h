#pragma once

#include "platform/message_style.h"
#include "shell/app_context.h"

#include <QString>
#include <array>
#include <string>
#include <string_view>

namespace basic {
struct CompileOptions;
}   // namespace basic

// The developer panel's rules: its six switches, which keyword list's load log it
// shows, and the saving of a shown log into the data folder's "#load_logs".
namespace services {

struct DeveloperSwitch {
    std::string_view control;
    std::string_view caption;
    bool shell::DeveloperSwitches::*member;
};

// In the panel's order: the three that nothing else reads, then the scrambler's
// and the compiler's two.
extern const std::array<DeveloperSwitch, 6> developer_switches;

// "All On" / "All Off": the six switches, not the load-log flag.
void set_all_switches(shell::DeveloperSwitches& switches, bool on);

// What the compiler reads of the switches, put into its options.
void apply_developer_switches(const shell::DeveloperSwitches& switches,
                              basic::CompileOptions& options);

enum class KeywordLog { asm_list, basic_list };
// shown_log_name after "Show ASM Load Log" / "Show COMP Load Log".
std::string_view shown_log_name(KeywordLog log);

// The load log of a keyword list built afresh with its log kept: what the panel
// shows while no editor window holds that list.
std::string fresh_keyword_load_log(KeywordLog log);

struct LogSaveOutcome {
    QString message;
    platform::MsgStyle style = platform::MsgStyle::plain;
};

// "Save Log File": the view's text (lines ending in "\n", as the view gives them) is
// written into data_folder/#load_logs/z80<shown_log_name> with CR LF line ends and one
// line end at its close. Nothing is written when no log was shown or the text is empty.
LogSaveOutcome save_load_log(const QString& data_folder, std::string_view shown_log_name,
                             const QString& text);

}   // namespace services
