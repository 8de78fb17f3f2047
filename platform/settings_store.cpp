#include "platform/settings_store.h"

#include "platform/app_paths.h"
#include "platform/latin1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <charconv>
#include <optional>

namespace platform {
namespace {

// QSettings takes "/" and "\" as group separators; value names keep them
// literally here, so both (and the escape character) are escaped. The empty
// name, which QSettings cannot hold, becomes a lone "%", which no escaped
// name can be.
QString escaped(std::string_view name)
{
    if (name.empty()) return QStringLiteral("%");
    QString out;
    for (char c : name) {
        switch (c) {
        case '%': out += QStringLiteral("%25"); break;
        case '/': out += QStringLiteral("%2F"); break;
        case '\\': out += QStringLiteral("%5C"); break;
        default: out += QChar(static_cast<unsigned char>(c)); break;
        }
    }
    return out;
}

std::string unescaped(const QString& key)
{
    if (key == QStringLiteral("%")) return {};
    const std::string s = platform::latin1_bytes(key);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (s.compare(i, 3, "%2F") == 0) {
            out += '/';
            i += 2;
        } else if (s.compare(i, 3, "%5C") == 0) {
            out += '\\';
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A number's name: "sub\name" addresses a sub-key at the first backslash.
QString number_key(std::string_view name)
{
    const std::size_t slash = name.find('\\');
    if (slash == std::string_view::npos || slash == 0)
        return escaped(slash == 0 ? name.substr(1) : name);
    return escaped(name.substr(0, slash)) + '/' + escaped(name.substr(slash + 1));
}

// A value written by hand may read as a list; its parts are joined back.
std::string stored_text(const QVariant& v)
{
    if (v.userType() == QMetaType::QStringList)
        return platform::latin1_bytes(v.toStringList().join(QStringLiteral(", ")));
    return platform::latin1_bytes(v.toString());
}

std::optional<std::int32_t> stored_number(const QVariant& v)
{
    const std::string s = stored_text(v);
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

}   // namespace

SettingsStore::SettingsStore() : SettingsStore(settings_file_path()) {}

SettingsStore::SettingsStore(QString file_path) : m_file_path(std::move(file_path)) {}

std::string SettingsStore::get_setting(std::string_view name, std::string_view default_text) const
{
    QSettings settings(m_file_path, QSettings::IniFormat);
    const QString key = escaped(name);
    const QVariant v = settings.value(key);
    if (v.isValid()) return stored_text(v);
    settings.setValue(key, latin1(default_text));
    return std::string(default_text);
}

std::int32_t SettingsStore::get_setting_long(std::string_view name,
                                             std::int32_t default_value) const
{
    QSettings settings(m_file_path, QSettings::IniFormat);
    const QString key = number_key(name);
    if (const auto n = stored_number(settings.value(key))) return *n;
    settings.setValue(key, default_value);
    return default_value;
}

void SettingsStore::save_setting(std::string_view name, std::string_view text) const
{
    QSettings settings(m_file_path, QSettings::IniFormat);
    settings.setValue(escaped(name), latin1(text));
}

void SettingsStore::save_setting_long(std::string_view name, std::int32_t value) const
{
    QSettings settings(m_file_path, QSettings::IniFormat);
    settings.setValue(number_key(name), value);
}

std::string SettingsStore::list_settings(std::span<const std::string_view> left_out) const
{
    QSettings settings(m_file_path, QSettings::IniFormat);
    std::string out;
    int index = 0;
    for (const QString& key : settings.childKeys()) {
        const std::string name = unescaped(key);
        if (std::find(left_out.begin(), left_out.end(), name) != left_out.end()) continue;
        out += std::to_string(index++) + '\t' + name + '\t' + stored_text(settings.value(key))
               + "\r\n";
    }
    return out;
}

int SettingsStore::delete_settings() const
{
    if (!QFileInfo::exists(m_file_path)) return 2;
    {
        // Empties what this process holds of the file too, before the file goes.
        QSettings settings(m_file_path, QSettings::IniFormat);
        settings.clear();
        settings.sync();
    }
    return QFile::remove(m_file_path) ? 0 : 2;
}

}   // namespace platform
