#pragma once

#include "core/machine.h"
#include "platform/path_walk.h"
#include "shell/result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Program images in memory: raw byte images (.obj) and Intel HEX (.hex),
// loaded into and saved from the machine's memory.
namespace shell {

// What a build command wrote and loads, in the folder it reached: the image, and the
// listing beside it that the statement map is read from (none where it wrote none).
struct BuiltImage {
    platform::WrittenAt image;
    platform::HeldFile listing;
};

// What describes the loaded program.
struct LoadedProgram {
    int program_size = 0;       // bytes of the program last loaded or saved; 0 = none
    std::string program_file;   // full path of that program; "" = none
};

// Empties memory and the description of the loaded program.
void clear_memory(core::Machine& machine, LoadedProgram& program);

// True when the lower-cased last four characters of `name` are ".hex".
bool is_hex_file_name(const std::string& name);

// Loads the file at `path`: an Intel HEX file by its name, any other file as a
// raw image at `obj_load_offset`. Memory and `program` change only on success;
// the value is the new program_size and the message the size report.
// Callers run clear_memory first, as every command that loads does. With `written` (the
// image a build command wrote, in the folder it reached) the file is read by its name
// within that folder, never by `path`, which then only names it, and only while it is
// the file written (platform::read_written).
Result<int> load_program_file(core::Machine& machine, LoadedProgram& program,
                              const std::string& path, int obj_load_offset,
                              const platform::WrittenAt* written = nullptr);

// The bytes of a raw image file that fits in 64K at `offset`, or the message for
// the user: a missing file, an empty one, one too large or too large for the offset.
// `written` as for load_program_file.
Result<std::string> read_raw_image(const std::string& path, int offset,
                                   const platform::WrittenAt* written = nullptr);

// "Operation completed." with the byte count and its K value, for a load or a save.
std::string size_report(int program_size, bool saved);
// The K value of a byte count: n / 1024 cut, not rounded, to four characters, without
// a 0 before the point (100 gives ".097", 2000 "1.95").
std::string kilobyte_figure(int program_size);

// The highest address holding a non-zero byte, or -1 when memory is all zero.
int last_nonzero_address(const core::Machine& machine);

// The filter a save or load dialog keeps: 1 for a name ending in ".obj",
// 2 for ".hex" (any case), else the one the user chose.
int filter_index_for(const std::string& name, int chosen_index);

// The name Save Memory writes: with filter 2 the name with ".hex" (any case)
// cut and ".hex" appended, otherwise the same with ".obj".
std::string save_file_name(const std::string& name, int filter_index);

// How a file the user named is written: the one save of a name the user chose
// (shell::save_to_chosen_name, which asks the windows holding it). None when it ended
// at a question, else the write's outcome.
using ChosenNameWrite = std::function<std::optional<Result<bool>>(std::string_view bytes)>;

// Writes memory 0000h up to its last non-zero byte, as Intel HEX or as a raw image,
// through `write` to `path`. On success the program names the saved file; the message
// is the size report. None when the write ended at a question.
std::optional<Result<int>> save_memory(const core::Machine& machine, LoadedProgram& program,
                                       const std::string& path, bool intel_hex,
                                       const ChosenNameWrite& write);

}   // namespace shell
