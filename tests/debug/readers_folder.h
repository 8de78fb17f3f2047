/*
 * Gives each readers' test its own folder under the system temp directory, named with the process
 * id so that test processes running at once get different folders. The constructor creates it and
 * the destructor removes it with all it holds; path and write place files inside it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// A private folder of files for the readers' tests, removed with all it holds.
namespace readers_test {

struct Folder {
    std::filesystem::path dir;
    explicit Folder(const std::string& name = "corvantis_readers")
        : dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~Folder()
    {
        std::error_code ec;
        // The error_code overload of remove_all does not throw, so a failed removal cannot escape
        // the destructor.
        std::filesystem::remove_all(dir, ec);
    }
    // Copies are refused so that only one object removes the folder.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode writes the bytes unchanged; the temporary stream closes at the end of the
        // statement.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};

}   // namespace readers_test
