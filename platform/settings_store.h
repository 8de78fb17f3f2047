#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The program's settings: one INI file in the user's configuration folder,
// read and written by setting name. Texts are bytes (every byte value kept);
// numbers are signed 32-bit. A number's name "sub\name" addresses the value
// "name" of the sub-key "sub"; a text's name is always a value of the main key.
namespace platform {

class SettingsStore {
public:
    SettingsStore();                             // the user's settings file
    explicit SettingsStore(QString file_path);   // a file of the caller's (tests)

    // A missing or unreadable value is written with the default, which is returned.
    std::string get_setting(std::string_view name, std::string_view default_text) const;
    std::int32_t get_setting_long(std::string_view name, std::int32_t default_value) const;
    void save_setting(std::string_view name, std::string_view text) const;
    void save_setting_long(std::string_view name, std::int32_t value) const;

    // Every value of the main key, one line each: index, tab, name, tab, value, CR LF.
    // Sub-keys and their values are not listed, nor the values named in `left_out`
    // (whole, whatever bytes they hold); the index counts the listed ones.
    std::string list_settings(std::span<const std::string_view> left_out = {}) const;

    // Removes every setting with its sub-keys: 0 on success, 2 when there was
    // nothing to delete or the file could not be removed.
    int delete_settings() const;

    const QString& file_path() const { return m_file_path; }

private:
    QString m_file_path;
};

}   // namespace platform
