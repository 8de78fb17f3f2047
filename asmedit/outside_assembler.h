#pragma once

#include "asm/assembler.h"
#include "platform/message_style.h"
#include "shell/files/generated_source.h"
#include "shell/files/held_files.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The outside assembler: a program the user names, run on a copy of the source in a
// private temporary folder. It is started with an argument list (no shell): its
// options, then the path of the copy "00000000.asm"; it must write "00000000.obj"
// and "00000000.lst" beside the copy and end by itself. The number after the last
// "=" of its listing is its error count.
namespace asmedit {

inline constexpr std::string_view work_source_name = "00000000.asm";

struct OutsideRun {
    enum class State { finished, timed_out, not_started };
    State state = State::not_started;
    QString work_source;              // the copy's path as the program got it
    std::optional<std::string> obj;   // the outputs it left, read back
    std::optional<std::string> listing;
    QString message;   // why it could not be started
};

// Runs the program in its own folder, in a session of its own, under the reaper
// `reaper` (platform/child_processes.h), and waits at most `timeout_units` x 100 ms; a
// program still running then is killed. At every end, and when this program ends, every
// process it started and left running is ended by the reaper, before its outputs are
// read; nothing else of this program's is touched. The temporary folder is gone on return.
OutsideRun run_outside_assembler(const QString& reaper, const QString& program,
                                 const QString& options, std::string_view source,
                                 int timeout_units);

// The listing as the source's folder keeps it: every line ended by CR LF, and the
// copy's path (exact case) replaced by the listing's own path.
std::string fix_listing(std::string_view listing, std::string_view work_source,
                        std::string_view listing_path);

// The number after the last "=" (trimmed, rounded; the whole text without "=").
int listing_error_count(std::string_view listing);

// The outputs a run keeps beside the source, folder/<name>.lst and .obj: the first two
// of assembler::assembly_outputs (options without HEX file and copy).
shell::AssemblyBasis outside_basis(const QString& folder, const QString& name);

struct OutsideMessage {
    QString text;
    platform::MsgStyle style;
};

// What a run left for the user: the messages, in order, and the listing to show.
struct OutsideOutcome {
    std::vector<OutsideMessage> messages;
    std::optional<std::string> listing;
    shell::WrittenFiles written;   // the outputs kept, after a clean run
};

// Removes what an earlier run left at the outputs' names before a run, as
// shell::delete_assembler_outputs does, and gives its messages; `left` receives the
// outputs it had to leave (a FIFO at the name, say), told by those messages.
std::vector<std::string> remove_stale_outside_outputs(const shell::AssemblyBasis& basis,
                                                      const QStringList& kept, QStringList& left);

// Keeps the outputs of a finished run as <base>.obj and <base>.lst in the basis's
// folder (the listing fixed as fix_listing says), within the folder its command's save
// reached (AssemblyBasis::reached; without one nothing is written), never through a link
// at those names, and hands the listing back. A listing with errors, a missing output,
// or an output that could not be written leaves neither: the outputs are removed, and a
// file a window holds (`kept`) is neither written nor removed, which the box says: it is
// written over only once the other output was. An output at `left` (what the removal before
// the run left and told) is not written, and not told again. A run that did not start or
// did not end gets its message only.
OutsideOutcome keep_outside_outputs(const OutsideRun& run, shell::AssemblyBasis basis,
                                    const QStringList& kept = {}, const QStringList& left = {});

}   // namespace asmedit
