#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <QHash>
#include <vector>

// The settings file's text: the INI form that QSettings reads and writes
// ([General] for the main key, one [section] per sub-key, its escapes and
// quoting), held as the bytes it was read from. Only a value the program sets
// is written anew; every other byte of the file, comments and lines this
// reader does not understand included, is written back as it was.
//
//     auto doc = IniDocument::parse(bytes);        // none: not this format
//     doc->value("Main%20Font"); doc->set(...);    // keys as QSettings names them
//     write(doc->bytes());
namespace platform {

class IniDocument {
public:
    // None when the bytes are no INI text at all: a UTF-16 or UTF-32 text, or
    // one holding NUL bytes (which no text the program writes holds).
    static std::optional<IniDocument> parse(std::string bytes);

    // The text of a value as bytes, its escapes and quotes undone. A key is a
    // QSettings key: "name" in the main key, "section/name" in a section.
    // Characters above U+00FF read as '?'; a value that is not UTF-8 reads as
    // its bytes.
    std::optional<std::string> value(const QString& key) const;
    void set(const QString& key, const std::string& text);

    // The keys of the main key (no section), sorted.
    std::vector<QString> main_keys() const;

    std::string bytes() const;

private:
    struct Entry {
        QString key;
        std::size_t piece;                 // its "key=value" in m_pieces
        std::optional<std::string> text;   // none: "@Invalid()", no value
    };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    struct Section {
        std::size_t after = npos;         // new lines follow this piece (npos: none yet)
        std::vector<std::size_t> added;   // pieces of new lines, in order
    };

    Section& section_of(const QString& key);

    std::vector<std::string> m_pieces;   // the file cut into pieces, then new lines
    std::vector<bool> m_is_line;         // a "key=value" or header line, not what lies between
    std::size_t m_file_pieces = 0;       // how many of them the file held
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index;     // key -> its last entry
    std::map<QString, Section> m_sections;   // "" is the main key
    std::vector<QString> m_new_sections;     // sections the file lacked, in order
    std::string m_newline = "\n";
    bool m_bom = false;   // the file began with a UTF-8 byte order mark
};

// The escapes of QSettings' INI form, apart for the tests.
std::string ini_escaped_key(const QString& key);
QString ini_unescaped_key(const std::string& bytes);
std::string ini_escaped_value(const std::string& text);

}   // namespace platform
