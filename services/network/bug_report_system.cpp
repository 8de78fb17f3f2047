#include "services/network/bug_report_system.h"

#include "platform/file_identity.h"
#include "platform/file_read.h"
#include "platform/latin1.h"
#include "platform/plain_text.h"
#include "platform/settings_ini.h"
#include "platform/settings_store.h"
#include "services/network/update_page.h"
#include "shell/box_text.h"
#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"

#include <QFile>
#include <algorithm>
#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace services {

namespace {

const std::string separator = std::string(60, '*') + "\r\n";

bool ends_with_ignore_case(const std::string& text, std::string_view end)
{
    return text.size() >= end.size()
           && text::equals_ignore_case(std::string_view(text).substr(text.size() - end.size()),
                                       end);
}

std::string existing(std::string path)
{
    return path.empty() || shell::find_file(path).empty() ? std::string() : path;
}

// What a secret setting may look like in a file: the value in effect (the stored one,
// or the default while none is stored), as bytes and as the settings file writes it.
std::vector<std::string> secret_values(const platform::SettingsStore& settings)
{
    std::vector<std::string> values;
    for (const SecretSetting& s : secret_settings) {
        const std::string value =
            settings.stored_setting(s.name).value_or(std::string(s.default_value));
        if (value.empty()) continue;
        values.push_back(value);
        const std::string written = platform::ini_escaped_value(value);
        if (written != value) values.push_back(written);
    }
    return values;
}

// A "name=value" line of a secret setting, as any copy of the settings file holds
// it, with the value it had then.
bool sets_a_secret(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string key(text::trim(line.substr(0, equals)));
    const std::string name = platform::latin1_bytes(platform::ini_unescaped_key(key).trimmed());
    return std::any_of(secret_settings.begin(), secret_settings.end(),
                       [&name](const auto& s) { return text::equals_ignore_case(name, s.name); });
}

bool holds_a_secret(std::string_view text, const std::vector<std::string>& values)
{
    for (const std::string& v : values)
        if (text.find(v) != std::string_view::npos) return true;
    // Every line end the settings reader takes: CR LF, LF or CR alone.
    for (std::size_t at = 0; at < text.size();)
        if (sets_a_secret(text::next_line(text, at))) return true;
    return false;
}

bool carries_a_secret(std::string_view text, const std::vector<std::string>& values)
{
    if (holds_a_secret(text, values)) return true;
    if (text.find('\0') == std::string_view::npos) return false;
    // UTF-16 or UTF-32 in either byte order: the low bytes of the characters (all a
    // settings file holds) stand at one place of every two, or of every four.
    for (std::size_t width : {2, 4}) {
        for (std::size_t first = 0; first < width; ++first) {
            std::string low;
            low.reserve(text.size() / width + 1);
            for (std::size_t i = first; i < text.size(); i += width) low += text[i];
            if (holds_a_secret(low, values)) return true;
        }
    }
    return false;
}

}   // namespace

std::vector<ReportFile> report_files(const platform::SettingsStore& settings)
{
    std::string hex = existing(settings.get_setting("Auto Start Hex File", ""));
    const std::string bas = existing(settings.get_setting("Auto Start Bas File", ""));
    const std::string asm_file = existing(settings.get_setting("Auto Start Asm File", ""));

    std::string program_bas;
    const bool is_hex = ends_with_ignore_case(hex, ".hex");
    const bool is_obj = ends_with_ignore_case(hex, ".obj");
    if (is_hex || is_obj) {
        const std::string stem = hex.substr(0, hex.size() - 4);
        const std::string s = stem + ".bas";
        if (!shell::find_file(s).empty() && !text::equals_ignore_case(s, bas)) program_bas = s;
        // A loaded OBJ image is reported through the HEX file of its name.
        if (is_obj) hex = existing(stem + ".hex");
    }

    // The settings file is never attached (by any of its names), whatever a last-used
    // setting says: the report lists the settings without their secrets.
    const QByteArray settings_file = QFile::encodeName(settings.file_path());
    // Both looked at now, so one number is one file: by identity, links followed.
    const platform::FileId settings_id = platform::file_id_of_path(settings_file.toStdString());
    auto is_settings_file = [&](const std::string& path) {
        return platform::same_now(
            platform::file_id_of_path(QFile::encodeName(shell::qt_path(path)).toStdString()),
            settings_id);
    };
    std::vector<ReportFile> files;
    const std::pair<const char*, const std::string*> sections[] = {
        {"The last used HEX file: ", &hex},
        {"BAS file for the last used HEX file: ", &program_bas},
        {"The last used BAS file: ", &bas},
        {"The last used ASM file: ", &asm_file}};
    for (const auto& [label, path] : sections)
        if (!path->empty() && !is_settings_file(*path)) files.push_back({label, *path});
    return files;
}

std::string build_system_report(const platform::SettingsStore& settings)
{
    std::string r = separator;
    r += shell::app_title.toStdString() + " v" + shell::app_version.toStdString()
         + " registry key values:\r\n";
    std::array<std::string_view, secret_settings.size()> secret_names;
    std::transform(secret_settings.begin(), secret_settings.end(), secret_names.begin(),
                   [](const SecretSetting& s) { return s.name; });
    r += settings.list_settings(secret_names);
    const std::vector<std::string> secrets = secret_values(settings);
    // Read past the cut by the longest value (four times, for UTF-32), so one that the
    // cut splits is found too.
    qint64 overlap = 0;
    for (const std::string& v : secrets) overlap = std::max(overlap, 4 * qint64(v.size()));
    for (const ReportFile& f : report_files(settings)) {
        // The beginning of a regular file, never more: a huge last source costs no
        // more than its first bytes.
        platform::FileRead head = platform::read_file_head(f.path, attachment_limit + overlap);
        if (!head) continue;
        r += separator + f.label + f.path + "\r\n";
        if (carries_a_secret(head.bytes, secrets)) {
            r += "(Not attached: the file holds the value of a secret setting, which the report "
                 "never sends.)\r\n";
            continue;
        }
        if (head.bytes.size() > std::size_t(attachment_limit)) head.bytes.resize(attachment_limit);
        r += head.bytes;
        if (!head.bytes.ends_with("\r\n")) r += "\r\n";
        if (head.size > attachment_limit)
            r += "(Only the first 256 KB of this file's " + std::to_string(head.size)
                 + " bytes are attached.)\r\n";
    }
    return r + separator;
}

bool report_fields_ok(const QString& name, const QString& email, const QString& user_text)
{
    return !name.isEmpty() && !user_text.isEmpty() && email.contains(QLatin1Char('@'))
           && email.contains(QLatin1Char('.'));
}

QString report_message(const QString& user_text, const QString& system_report)
{
    QString t = crlf_line_breaks(user_text);
    while (t.endsWith(QStringLiteral("\r\n"))) t.chop(2);
    return t + QStringLiteral("\r\n\r\n\r\n\r\nReport supplement generated by system:\r\n")
           + system_report;
}

}   // namespace services
