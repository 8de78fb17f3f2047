#pragma once

#include "shell/options.h"

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SettingsStore;
}   // namespace platform

// What the bug report sends besides the user's own words: every setting and the
// last used program, BASIC and assembler files, built as text the user sees
// before anything is sent.
namespace services {

// The most of each last used file the report carries.
inline constexpr qint64 attachment_limit = 256 * 1024;

// Settings the report never sends: they unlock parts of the program. Neither the
// settings list nor any attached file carries the value in effect, stored or default.
struct SecretSetting {
    std::string_view name;
    std::string_view default_value;
};
inline constexpr std::array<SecretSetting, 1> secret_settings = {
    {{shell::access_code_setting, shell::access_code_default}}};

struct ReportFile {
    std::string label;   // "The last used HEX file: " ...
    std::string path;
};

// The last used files that exist, in report order: the program file (a loaded OBJ
// image through the HEX file of its name), the BASIC source of the program's name
// unless it is the last BASIC file itself, the last BASIC file, the last
// assembler source; never the settings file, which a last-used setting may name.
std::vector<ReportFile> report_files(const platform::SettingsStore& settings);

// The report as bytes with CR LF lines: a line of asterisks, the title line, the
// settings but the secret ones, then a section for each file (asterisks, label
// and path, the text, with a note when only its first 256 KB are attached), and
// the asterisks again. A file that holds a secret setting's value (the one in effect,
// or any in a settings line, as a stale copy of the settings file keeps it, whatever
// its line ends, in UTF-16 as well) is not attached: its section says so instead.
std::string build_system_report(const platform::SettingsStore& settings);

// A name, an e-mail address with an at sign and a full stop, and a report text.
bool report_fields_ok(const QString& name, const QString& email, const QString& user_text);

// The user's text with CR LF line breaks and none at its end, four CR LF, the
// supplement's heading and the system report.
QString report_message(const QString& user_text, const QString& system_report);

}   // namespace services
