#pragma once

#include <clocale>
#include <cstring>
#include <string>

// Runs the enclosing scope under a real locale whose decimal separator is a
// comma, as a desktop session may set it, and puts the old locale back after.
// scripts/setup generates it; a test asserts active() rather than skipping,
// so a machine without it fails and says what is missing.
namespace corvantis_test {

inline constexpr const char* comma_locale_name = "de_DE.UTF-8";

class CommaLocale {
public:
    CommaLocale() : m_before(std::setlocale(LC_ALL, nullptr))
    {
        m_active = std::setlocale(LC_ALL, comma_locale_name) != nullptr
                   && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return m_active; }
    static std::string missing_text()
    {
        return std::string("the locale ") + comma_locale_name
               + " with a decimal comma is not installed; scripts/setup generates it";
    }

private:
    std::string m_before;
    bool m_active = false;
};

}   // namespace corvantis_test
