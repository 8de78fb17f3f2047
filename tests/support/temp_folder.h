#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace corvantis_test {

// A fresh folder in TMPDIR (/tmp where it is not set), removed with everything in it at
// the end of the scope: a run may put TMPDIR on a file system of its choice.
class TempFolder {
public:
    TempFolder()
    {
        const char* tmpdir = std::getenv("TMPDIR");
        std::string tmpl =
            std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/corvantis-test-XXXXXX";
        if (::mkdtemp(tmpl.data())) m_path = tmpl;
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
