#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class IniDocument;

// The program's settings: one INI file in the user's configuration folder,
// read and written by setting name. Texts are bytes (every byte value kept);
// numbers are signed 32-bit. A number's name "sub\name" addresses the value
// "name" of the sub-key "sub"; a text's name is always a value of the main key.
//
// The file is read once (again only when something else changed it) and only
// when it is a regular file of at most a few MB. Every change is written at once,
// or at the end of the outermost Batch open at the time; values the program never
// set are written back with the very bytes they were read with. A file that is no
// settings text (UTF-16, say, or far too large) is kept aside as
// "<file>.unreadable" (the file a link names, the link kept); one that is not a
// regular file or cannot be read is left alone and the settings live in memory. A
// write that fails keeps the settings in memory; the next change tries again. The
// user is told each of these through the notice sink, never while a batch is open:
// a failed write once until a write succeeds again, and once more at the session's
// end when its values do not reach the disk.
class SettingsStore {
public:
    SettingsStore();                             // the user's settings file
    explicit SettingsStore(QString file_path);   // a file of the caller's (tests)
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) noexcept;

    // A missing or unreadable value is written with the default, which is returned.
    std::string get_setting(std::string_view name, std::string_view default_text) const;
    // The stored text of a value of the main key, or none; nothing is written.
    std::optional<std::string> stored_setting(std::string_view name) const;
    std::int32_t get_setting_long(std::string_view name, std::int32_t default_value) const;
    void save_setting(std::string_view name, std::string_view text) const;
    void save_setting_long(std::string_view name, std::int32_t value) const;

    // Every value of the main key, one line each: index, tab, name, tab, value, CR LF.
    // Sub-keys and their values are not listed, nor the values named in `left_out`
    // (whole, whatever bytes they hold); the index counts the listed ones.
    std::string list_settings(std::span<const std::string_view> left_out = {}) const;

    // Removes every setting with its sub-keys: 0 on success, 2 when there was
    // nothing to delete or the file could not be removed, which keeps the session's
    // settings as they were. A settings file that is a link stays one, as at every
    // write: the file it names is emptied.
    int delete_settings() const;

    const QString& file_path() const { return m_file_path; }

    // Changes made while a batch is open are written once, when the outermost
    // batch ends (start-up, the program's end, a window's load and unload).
    class Batch {
    public:
        explicit Batch(const SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        const SettingsStore& m_store;
    };

    // Writes the changes made so far now, even inside a batch: before anything that
    // may end the program without the batch's end (a module's library is opened),
    // and before events are processed or a box is shown. A failure is told when the
    // batch ends.
    void write_now() const;

    // The session's last values follow (the program's end): they are written when the
    // batch ends (now outside one) with whatever an earlier failed write left in
    // memory, and a failure is told even when one was told before, since nothing
    // tries again after this.
    void session_ends() const;

    // Where the store's messages for the user go; one waiting already is given at
    // once (at the end of the batch, when one is open).
    void set_notice_sink(std::function<void(const std::string&)> sink) const;

private:
    struct State;
    State& state() const;   // the file read when it is new or changed
    void changed() const;   // written now, or at the end of the batch
    void flush() const;
    void notice(std::string text) const;
    void tell_waiting() const;

    QString m_file_path;
    std::unique_ptr<State> m_state;
};

}   // namespace platform
