#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace corvantis_test {

// A fresh folder under /tmp, removed with everything in it at the end of the scope.
class TempFolder {
public:
    TempFolder()
    {
        char tmpl[] = "/tmp/corvantis-test-XXXXXX";
        m_path = ::mkdtemp(tmpl);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The names of the entries, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(m_path))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }

private:
    std::filesystem::path m_path;
};

}   // namespace corvantis_test
