/*
 * Keeps what an editor window knows of its file and decides from it what reads, saves and commands
 * ask. read and wrote reset the stamp, identity and marks and clear both flags. read_failed and
 * replaced_unread mark the text as no longer the file's, so asks_before_writing asks. gave_way,
 * answer and command_ended keep one record per command token of the edits given up.
 */
#include "editor/window_file.h"

#include "platform/file_read.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace editor {

std::optional<platform::FileIdentity> read_identity(std::optional<platform::FileIdentity> entry,
                                                    platform::FileId file,
                                                    std::optional<mode_t> mode)
{
    // Without an entry the result stays empty; file and mode go only into an identity that already
    // has one.
    if (entry) {
        entry->exists = static_cast<bool>(file);
        entry->file = std::move(file);
        if (mode) entry->mode = *mode;
    }
    return entry;
}

void WindowFile::read(const QString& path, const FileStamp& stamp,
                      std::optional<platform::FileIdentity> identity,
                      const platform::SourceMarks& marks)
{
    m_file.path = path;
    wrote(stamp, std::move(identity), marks);
}

void WindowFile::wrote(const FileStamp& stamp, std::optional<platform::FileIdentity> identity,
                       const platform::SourceMarks& marks)
{
    m_stamp = stamp;
    m_identity = std::move(identity);
    m_marks = marks;
    m_unread = false;
    m_differing = false;
}

void WindowFile::clear()
{
    // The answers belong to the commands that asked: they end them.
    std::vector<GaveWay> answers = std::move(m_gave_way);
    *this = WindowFile{};
    m_gave_way = std::move(answers);
}

bool WindowFile::read_failed()
{
    // exchange sets the flag and returns its old value, so this is true only for the first failure
    // since read or wrote cleared it.
    return !std::exchange(m_unread, true);
}

void WindowFile::replaced_unread()
{
    m_unread = true;
    if (m_identity) {
        m_identity->exists = false;
        m_identity->file = {};
    }
}

bool WindowFile::asks_before_writing(const std::optional<FileStamp>& now, bool gone) const
{
    // Nothing stands at the name to be lost, whatever the window could or could not read.
    if (gone) return false;
    // Checked in this order: an unread file asks even without a stamp, and with a stamp the window
    // asks when the file can't be looked at now or its stamp differs.
    if (m_unread) return true;
    if (!m_stamp) return false;
    return !now || *now != *m_stamp;
}

bool WindowFile::own_file_at(const platform::ReachedFolder& at, const std::string& name,
                             const platform::HeldFile& written) const
{
    // Without a stamp, an identity, or a file that existed at the last read or write, there is
    // nothing to match.
    if (!m_stamp || !m_identity || !m_identity->exists) return false;
    const std::optional<platform::WalkEnd> entry = at.entry(name);
    if (!entry || !entry->exists || !S_ISREG(entry->entry.st_mode)) return false;
    // The command's own file is the command's, whatever it holds.
    const platform::FileId now = platform::file_id_of(*entry);
    if (written.is(now)) return false;
    // A number kept from before may only say it is another.
    if (platform::is_that_file(now, m_identity->file).other()) return false;
    // What it holds decides: read no further than the window's own size.
    const platform::FileRead r =
        platform::read_regular_file_in(entry->folder.fd(), entry->name, m_stamp->size);
    if (!r || !platform::same_now(r.file, now)) return false;
    const QByteArray bytes = QByteArray::fromRawData(r.bytes.data(), qsizetype(r.bytes.size()));
    return stamp_of(bytes, r.modified_ms()) == *m_stamp;
}

void WindowFile::gave_way(shell::AnswerToken token, const QByteArray& text,
                          const platform::SourceMarks& marks)
{
    // Dropping the token's earlier record first leaves only the latest one for each token.
    command_ended(token);
    m_gave_way.push_back({token, text, marks});
}

WindowFile::Answer WindowFile::answer(shell::AnswerToken token, const QByteArray& text,
                                      const platform::SourceMarks& marks) const
{
    const auto it = std::find_if(m_gave_way.begin(), m_gave_way.end(),
                                 [token](const GaveWay& g) { return g.token == token; });
    if (it == m_gave_way.end()) return Answer::not_asked;
    return it->text == text && it->marks == marks ? Answer::unchanged : Answer::changed;
}

void WindowFile::command_ended(shell::AnswerToken token)
{
    std::erase_if(m_gave_way, [token](const GaveWay& g) { return g.token == token; });
}

}   // namespace editor
