#include "asmedit/outside_assembler.h"

#include "platform/child_processes.h"
#include "platform/file_names.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"
#include "shell/files/generated_source.h"
#include "platform/plain_text.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace asmedit {
namespace {

// An output the outside assembler left in the work folder, or none when it left none
// that a regular file within its bound holds.
std::optional<std::string> read_bytes(const QString& path, const shell::FileBound& bound)
{
    shell::Result<std::string> r = shell::read_file_bytes(shell::byte_path(path), bound);
    if (!r) return std::nullopt;
    return std::move(*r.value);
}

// The reaper, still running at the time-out or on any way out, is asked to stop: it
// ends all the program started, then itself. One that has not ended in a few seconds is
// killed.
struct RunEnd {
    QProcess& p;
    void end()
    {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (p.waitForFinished(5000)) return;
        p.kill();
        p.waitForFinished(1000);
    }
    ~RunEnd() { end(); }
};

// Why the reaper could not start the program, in the words QProcess had for it when it
// started the program itself.
QString not_started_text(const platform::ReaperStartFailure& why)
{
    if (why.call == platform::ReaperStartFailure::Call::exec)
        return QStringLiteral("execvp: ") + qt_error_string(why.error);
    return QStringLiteral("Resource error (fork failure): %1").arg(qt_error_string(why.error));
}

}   // namespace

OutsideRun run_outside_assembler(const QString& reaper, const QString& program,
                                 const QString& options, std::string_view source, int timeout_units)
{
    OutsideRun run;
    QTemporaryDir work;
    if (!work.isValid()) {
        run.message = QStringLiteral("No temporary folder: ") + work.errorString();
        return run;
    }
    run.work_source = work.filePath(platform::latin1(work_source_name));
    if (!platform::write_file_safely(shell::byte_path(run.work_source), source)) {
        run.message = QStringLiteral("The work copy could not be written: ") + run.work_source;
        return run;
    }
    if (!QFileInfo(reaper).isExecutable()) {
        run.message =
            QStringLiteral("The helper that runs it, ") + reaper + QStringLiteral(", is missing.");
        return run;
    }
    // The reaper starts the program, in a session of its own, with the arguments as they
    // are, and ends all of it at every end.
    QProcess p;
    p.setProgram(reaper);
    p.setArguments(QStringList{program} << QProcess::splitCommand(options) << run.work_source);
    p.setWorkingDirectory(QFileInfo(program).absolutePath());   // what it keeps beside itself
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // This program's end, whatever ends it, asks the reaper to stop.
    const pid_t self = ::getpid();
    p.setChildProcessModifier([self] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0);
        if (::getppid() != self) ::_exit(platform::reaper_stopped);   // ended meanwhile
    });
    RunEnd ends{p};
    p.start();
    if (!p.waitForStarted(5000)) {
        run.message = p.errorString();
        return run;
    }
    bool finished = false;
    for (int i = 0; i < timeout_units && !finished; ++i)
        finished = p.waitForFinished(100) || p.state() == QProcess::NotRunning;
    ends.end();
    if (p.exitStatus() == QProcess::NormalExit)
        if (const auto why = platform::reaper_start_failure(p.exitCode())) {
            run.message = not_started_text(*why);
            return run;
        }
    if (!finished) {
        run.state = OutsideRun::State::timed_out;
        return run;
    }
    run.state = OutsideRun::State::finished;
    run.obj = read_bytes(work.filePath(QStringLiteral("00000000.obj")), shell::program_file_bound);
    run.listing = read_bytes(work.filePath(QStringLiteral("00000000.lst")), shell::listing_bound);
    return run;
}

std::string fix_listing(std::string_view listing, std::string_view work_source,
                        std::string_view listing_path)
{
    std::string text;
    text::for_each_line(listing, [&text](std::string_view line) {
        text.append(line);
        text += "\r\n";
    });
    if (work_source.empty()) return text;
    for (std::size_t at = text.find(work_source); at != std::string::npos;
         at = text.find(work_source, at + listing_path.size()))
        text.replace(at, work_source.size(), listing_path);
    return text;
}

int listing_error_count(std::string_view listing)
{
    const std::size_t eq = listing.rfind('=');
    const std::string_view rest = eq == std::string_view::npos ? listing : listing.substr(eq + 1);
    return platform::rounded_int(platform::leading_number(rest));
}

shell::AssemblyBasis outside_basis(const QString& folder, const QString& name)
{
    shell::AssemblyBasis basis;
    basis.folder = folder;
    basis.base = name;
    basis.options.gen_hex = false;
    basis.options.obj_copy = false;
    return basis;
}

std::vector<std::string> remove_stale_outside_outputs(const shell::AssemblyBasis& basis,
                                                      const QStringList& kept, QStringList& left)
{
    std::vector<std::string> told = shell::delete_assembler_outputs(basis, kept);
    left.clear();
    if (!basis.reached) return told;
    const assembler::KeptFiles kept_off = shell::kept_files(kept);
    for (const QString& path : shell::assembler_output_paths(basis)) {
        const std::string name = shell::byte_path(platform::name_of(path));
        if (!assembler::kept_file(kept_off, basis.reached.folder(), name)
            && !platform::nothing_in(basis.reached.folder(), name))
            left << path;
    }
    return told;
}

OutsideOutcome keep_outside_outputs(const OutsideRun& run, shell::AssemblyBasis basis,
                                    const QStringList& kept, const QStringList& left)
{
    using platform::MsgStyle;
    OutsideOutcome out;
    const QString& name = basis.base;
    const QString base = basis.folder + name;
    const QString lst = base + QStringLiteral(".lst"), obj = base + QStringLiteral(".obj");
    const assembler::KeptFiles kept_off = shell::kept_files(kept);
    // Within the folder the command reached, never by its path again.
    const platform::FileHandle* folder = basis.reached ? &basis.reached.folder() : nullptr;
    const auto file_name = [](const QString& path) {
        return shell::byte_path(platform::name_of(path));
    };
    const auto exists = [&](const QString& path) {
        return folder && !platform::nothing_in(*folder, file_name(path));
    };
    // A file a window holds is taken off the deletions, and so is never written by a
    // run whose outputs go.
    const auto held = [&](const QString& path) {
        return folder && assembler::kept_file(kept_off, *folder, file_name(path));
    };
    // The held files an unsuccessful run leaves as they were, but those it wrote over.
    const auto held_kept = [&](QString text) {
        for (const QString& p : {obj, lst}) {
            const bool written = std::any_of(out.written.begin(), out.written.end(),
                                             [&p](const shell::Written& w) { return w.path == p; });
            if (held(p) && exists(p) && !written)
                text += QStringLiteral("\r\nThe file ") + p
                        + QStringLiteral(", open in a window, was kept as it was.");
        }
        return text;
    };
    if (run.state == OutsideRun::State::not_started) {
        out.messages.push_back(
            {held_kept(QStringLiteral("TASM could not be started.\r\n") + run.message),
             MsgStyle::error});
        return out;
    }
    if (run.state == OutsideRun::State::timed_out) {
        out.messages.push_back({held_kept(QStringLiteral(
                                    "Error: Time-out while waiting TASM to complete the process.")),
                                MsgStyle::information});
        return out;
    }
    std::optional<std::string> listing;
    if (run.listing)
        listing =
            fix_listing(*run.listing, shell::byte_path(run.work_source), shell::byte_path(lst));
    // Only a clean run's outputs stay, both of them or neither (but a window's file,
    // written over once the window agreed, which it takes), and a run with errors writes
    // none a window holds.
    const bool clean = run.obj && listing && listing_error_count(*listing) == 0;
    bool whole = true;
    QStringList refused;   // what stands at an output's name and refused the write
    const auto write = [&](const QString& path, const std::string& bytes) {
        if (!clean && held(path)) return;
        // A command that reached no folder writes nothing: its folder's name is not walked.
        std::string why = "the folder it was to be written in was not reached.";
        platform::WrittenFile file;
        if (folder
            && platform::write_output_in(*folder, shell::byte_path(basis.folder), file_name(path),
                                         bytes, &why, nullptr, &file)) {
            if (clean) out.written.push_back({path, file.file});
            return;
        }
        whole = false;
        refused << path;
        out.messages.push_back({QStringLiteral("The file ") + path
                                    + QStringLiteral(" could not be written.\r\n")
                                    + shell::qt_path(why),
                                MsgStyle::error});
    };
    const auto write_or_not = [&](const QString& path, const std::optional<std::string>& bytes) {
        if (!bytes) return;
        if (!left.contains(path)) return write(path, *bytes);
        whole = false;   // what stands there was told at its removal
        refused << path;
    };
    // A file a window holds is written over last, once the other output was written: a
    // run that cannot keep both leaves it as it was.
    struct Output {
        const QString& path;
        const std::optional<std::string>& bytes;
    };
    const Output outputs[] = {{obj, run.obj}, {lst, listing}};
    for (const bool held_last : {false, true})
        for (const Output& o : outputs)
            if (held(o.path) == held_last && (whole || !held_last)) write_or_not(o.path, o.bytes);
    // The outputs go, but for what a window holds and what refused the write, which
    // is not this run's and was told; a held file written over stays, and its window
    // takes it.
    const auto unsuccessful = [&](const QString& text) {
        out.messages.push_back({held_kept(text), MsgStyle::information});
        for (const std::string& m : shell::delete_assembler_outputs(basis, kept + refused))
            out.messages.push_back({platform::latin1(m), MsgStyle::error});
        std::erase_if(out.written, [&](const shell::Written& w) { return !held(w.path); });
    };
    if (!run.obj || !listing) {
        unsuccessful(QStringLiteral("Assembly was not successful.\r\nTASM.EXE failed to "
                                    "generate the expected files %1.lst and %1.obj!")
                         .arg(name));
        return out;
    }
    if (clean && (!whole || !exists(obj) || !exists(lst))) {
        unsuccessful(QStringLiteral("Assembly was not successful.\r\nTASM's outputs could not "
                                    "both be kept as %1.lst and %1.obj.")
                         .arg(name));
        return out;
    }
    out.listing = listing;
    if (const int n = listing_error_count(*out.listing); n != 0)
        unsuccessful(QStringLiteral("Assembly was not successful.\r\n"
                                    "Your assembler source contains %1 errors.")
                         .arg(n));
    return out;
}

}   // namespace asmedit
