#include "platform/settings_store.h"

#include "platform/app_paths.h"
#include "platform/file_read.h"
#include "platform/latin1.h"
#include "platform/safe_file.h"
#include "platform/settings_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Real settings files are a few KB; a larger one is no settings file of ours.
constexpr std::size_t settings_file_limit = 4 * 1024 * 1024;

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

std::optional<std::int32_t> stored_number(const std::string& s)
{
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

// The settings file as the store last read or wrote it. Unchanged since only while it
// is that file by identity (a new file given its number is another) with the same size
// and time. Where the file system gives no birth time the identity cannot tell a new
// file given the number from it, and the number, size and time decide alone.
struct Identity {
    FileId file;
    std::int64_t size = 0, modified_ns = 0;
};

bool unchanged(const Identity& now, const Identity& seen)
{
    // No file then and none now is no change either.
    if (!now.file || !seen.file) return !now.file && !seen.file;
    return !is_that_file(now.file, seen.file).other() && now.size == seen.size
           && now.modified_ns == seen.modified_ns;
}

Identity identity_of(const FileRead& file)
{
    return {file.file, file.size, file.modified_ns};
}

Identity identity_of(const std::string& path)
{
    // Looked at through a handle of its own, closed at once: the file a link leads to.
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    Identity id;
    if (const FileId file = file_id_of(fd, &st))
        id = {file, st.st_size,
              static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    ::close(fd);
    return id;
}

std::string reason(int error)
{
    return std::strerror(error);
}

// Keeps a file that is no settings text before any default is written over it:
// the file a link names, not the link, which then leads to the new settings.
// True with the kept file's path in `out`, or false with the reason there.
bool set_aside(const std::string& path, std::string& out)
{
    const std::optional<std::filesystem::path> target = link_target(path, &out);
    if (!target) return false;
    const std::string from = target->string();
    std::string aside = from + ".unreadable";
    struct stat st {};
    for (int i = 2; ::lstat(aside.c_str(), &st) == 0; ++i)
        aside = from + "." + std::to_string(i) + ".unreadable";
    if (::rename(from.c_str(), aside.c_str()) != 0) {
        out = reason(errno);
        return false;
    }
    out = aside;
    return true;
}

}   // namespace

struct SettingsStore::State {
    bool loaded = false;
    IniDocument doc = *IniDocument::parse({});
    Identity seen;              // the file as last read or written
    bool memory_only = false;   // the file is left alone: not regular, or not readable
    bool pending = false;       // changes since the last write was tried
    bool unsaved = false;       // changes the file does not hold (a write failed)
    int batch = 0;
    bool told_write = false;
    std::vector<std::string> notices;   // waiting for a sink, or for the batch to end
    std::function<void(const std::string&)> sink;
};

SettingsStore::SettingsStore() : SettingsStore(settings_file_path()) {}

SettingsStore::SettingsStore(QString file_path)
    : m_file_path(std::move(file_path)), m_state(std::make_unique<State>())
{
}

SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;

SettingsStore::~SettingsStore()
{
    if (m_state) flush();
}

SettingsStore::State& SettingsStore::state() const
{
    State& s = *m_state;
    const std::string path = QFile::encodeName(m_file_path).toStdString();
    if (s.loaded && (s.pending || s.unsaved || s.memory_only)) return s;
    if (s.loaded && unchanged(identity_of(path), s.seen)) return s;
    s.loaded = true;
    s.doc = *IniDocument::parse({});
    s.seen = {};
    std::vector<std::string> told;
    const QString shown = QDir::toNativeSeparators(m_file_path);
    auto leave_alone = [&](const QString& why) {
        s.memory_only = true;
        told.push_back((QStringLiteral("The settings file %1 %2. The program runs on its default "
                                       "settings and does not save them.")
                            .arg(shown, why))
                           .toStdString());
    };
    // Real files are a few KB: no more than the limit is ever read, and a FIFO in the
    // file's place cannot stop the start-up.
    FileRead file = read_regular_file(path, settings_file_limit);
    if (file.end == FileReadEnd::failed) {
        leave_alone(
            QStringLiteral("cannot be read (%1)").arg(QString::fromStdString(reason(file.error))));
    } else if (file.end == FileReadEnd::refused) {
        leave_alone(QStringLiteral("cannot be read (%1)").arg(QFile::decodeName(file.why.c_str())));
    } else if (file.end == FileReadEnd::not_regular) {
        leave_alone(QStringLiteral("is not a regular file"));
    } else if (file.end != FileReadEnd::missing) {
        std::optional<IniDocument> doc;
        if (file) doc = IniDocument::parse(std::move(file.bytes));
        if (doc) {
            s.doc = std::move(*doc);
            s.seen = identity_of(file);
        } else if (std::string why; !set_aside(path, why)) {
            leave_alone(QStringLiteral("could not be read as settings nor kept aside (%1)")
                            .arg(QString::fromStdString(why)));
        } else {
            told.push_back(
                (QStringLiteral("The settings file %1 could not be read as settings "
                                "and was kept as %2. The program starts on its "
                                "default settings.")
                     .arg(shown, QDir::toNativeSeparators(QFile::decodeName(why.c_str()))))
                    .toStdString());
        }
    }
    for (std::string& t : told) notice(std::move(t));
    return s;
}

void SettingsStore::changed() const
{
    m_state->pending = true;
    if (m_state->batch == 0) flush();
}

void SettingsStore::write_now() const
{
    flush();
}

void SettingsStore::flush() const
{
    State& s = *m_state;
    if (!s.pending || s.memory_only) return;
    s.pending = false;
    make_folders(QFile::encodeName(QFileInfo(m_file_path).absolutePath()).toStdString(), 0777);
    const std::string path = QFile::encodeName(m_file_path).toStdString();
    std::string why;
    if (write_file_safely(path, s.doc.bytes(), &why)) {
        s.unsaved = false;
        s.told_write = false;   // the next failure is news again
        s.seen = identity_of(path);
        return;
    }
    // Kept in memory; the next change tries again.
    s.unsaved = true;
    if (s.told_write) return;
    s.told_write = true;
    if (!why.ends_with('.')) why += '.';
    notice("The settings could not be saved: " + why + " They are kept until the program ends.");
}

void SettingsStore::session_ends() const
{
    State& s = *m_state;
    s.told_write = false;
    if (s.unsaved) s.pending = true;
    if (s.batch != 0) return;
    flush();
    tell_waiting();
}

void SettingsStore::notice(std::string text) const
{
    // A box shown now would process events while the batch is open.
    if (m_state->sink && m_state->batch == 0) m_state->sink(text);
    else m_state->notices.push_back(std::move(text));
}

void SettingsStore::tell_waiting() const
{
    if (!m_state->sink || m_state->batch != 0) return;
    std::vector<std::string> waiting;
    waiting.swap(m_state->notices);
    for (std::string& t : waiting) notice(std::move(t));
}

void SettingsStore::set_notice_sink(std::function<void(const std::string&)> sink) const
{
    m_state->sink = std::move(sink);
    tell_waiting();
}

SettingsStore::Batch::Batch(const SettingsStore& store) : m_store(store)
{
    ++m_store.m_state->batch;
}

SettingsStore::Batch::~Batch()
{
    if (--m_store.m_state->batch != 0) return;
    m_store.flush();
    m_store.tell_waiting();
}

std::string SettingsStore::get_setting(std::string_view name, std::string_view default_text) const
{
    State& s = state();
    const QString key = escaped(name);
    if (std::optional<std::string> v = s.doc.value(key)) return *v;
    s.doc.set(key, std::string(default_text));
    changed();
    return std::string(default_text);
}

std::optional<std::string> SettingsStore::stored_setting(std::string_view name) const
{
    return state().doc.value(escaped(name));
}

std::int32_t SettingsStore::get_setting_long(std::string_view name,
                                             std::int32_t default_value) const
{
    State& s = state();
    const QString key = number_key(name);
    if (const std::optional<std::string> v = s.doc.value(key))
        if (const auto n = stored_number(*v)) return *n;
    s.doc.set(key, std::to_string(default_value));
    changed();
    return default_value;
}

void SettingsStore::save_setting(std::string_view name, std::string_view text) const
{
    State& s = state();
    const QString key = escaped(name);
    if (s.doc.value(key) == text) return;   // the stored line stays as it is
    s.doc.set(key, std::string(text));
    changed();
}

void SettingsStore::save_setting_long(std::string_view name, std::int32_t value) const
{
    State& s = state();
    const QString key = number_key(name);
    const std::string text = std::to_string(value);
    if (s.doc.value(key) == text) return;
    s.doc.set(key, text);
    changed();
}

std::string SettingsStore::list_settings(std::span<const std::string_view> left_out) const
{
    const State& s = state();
    std::string out;
    int index = 0;
    for (const QString& key : s.doc.main_keys()) {
        const std::string name = unescaped(key);
        if (std::find(left_out.begin(), left_out.end(), name) != left_out.end()) continue;
        out += std::to_string(index++) + '\t' + name + '\t' + *s.doc.value(key) + "\r\n";
    }
    return out;
}

int SettingsStore::delete_settings() const
{
    State& s = state();
    // A clear that fails leaves the session's settings as they were: the program goes
    // on with them.
    if (s.memory_only || !QFileInfo::exists(m_file_path)) return 2;
    const std::string path = QFile::encodeName(m_file_path).toStdString();
    // A link is kept, as every write keeps it: the file it names is emptied, so the
    // next start finds no settings there and the link still leads to them.
    const bool removed = QFileInfo(m_file_path).isSymLink() ? write_file_safely(path, {})
                                                            : QFile::remove(m_file_path);
    if (!removed) return 2;
    s.doc = *IniDocument::parse({});
    s.pending = s.unsaved = false;
    s.seen = identity_of(path);
    return 0;
}

}   // namespace platform
