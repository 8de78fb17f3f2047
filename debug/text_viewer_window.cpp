/*
 * Shows one text read-only: either a string set at once, or a file read up to shown_limit bytes
 * and appended to the text box in 1 MiB pieces from a zero-interval timer. show_file leaves the
 * bytes in m_pending and any truncation notice in m_closing; read_piece advances m_at, and
 * loading() stays true until the last piece has added m_closing and stop_reading has cleared it.
 * Each new show and unload call stop_reading first, which abandons a read under way.
 */
#include "debug/text_viewer_window.h"

#include "debug/debug_command_ids.h"
#include "debug/log_records.h"
#include "platform/file_read.h"
#include "shell/windows/print_command.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/windows/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace debug {

namespace {
constexpr std::size_t piece_bytes = 1 << 20;
}   // namespace

TextViewerWindow::TextViewerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                   QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent)
{
    setWindowTitle(QStringLiteral("Viewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    m_named = shell::NamedActions(bar);
    m_named.add_command(nullptr, cmd::menuprint, QStringLiteral("&Print"), {},
                        [this] { print_text(); });
    m_named.add_command(nullptr, cmd::menucopy, QStringLiteral("&Copy"), {},
                        [this] { copy_text(); });
    layout->setMenuBar(bar);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setUndoRedoEnabled(false);
    layout->addWidget(m_text);
    m_progress = new QProgressBar(this);
    m_progress->hide();
    layout->addWidget(m_progress);
    constexpr int tw = shell::twips_per_pixel;
    // The sizes are in twips, divided into pixels.
    resize(6375 / tw, 7215 / tw);
    setMinimumSize(4000 / tw, 5000 / tw);
    keep_size(shell::KeptSize::client);
    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{m_text}, ThemeColor::value_back, std::nullopt}});
    // The default prints through the print dialog; tests can replace it.
    print = [this](const QString& title, const QString& text) {
        shell::print_text_with_dialog(m_ctx, this, title, text);
    };
    // Interval 0: a piece each time the event loop is idle, so input is handled between pieces.
    m_reader.setInterval(0);
    connect(&m_reader, &QTimer::timeout, this, &TextViewerWindow::read_piece);
}

void TextViewerWindow::settheme()
{
    ToolWindow::settheme();
    // The text keeps the desktop's colour on the theme's value background, except
    // where that background is too dark to read it on (black on black in a few dark
    // themes): there it takes the theme's value text colour.
    const look::Rgb back = m_ctx.theme.color(look::ThemeColor::value_back);
    const QColor desktop = QApplication::palette().color(QPalette::Text);
    // The mask drops the alpha byte, leaving the 24-bit colour that contrast_ratio compares.
    const bool readable =
        look::contrast_ratio(back, desktop.rgb() & 0xFFFFFFu) >= look::readable_contrast;
    QPalette p = m_text->palette();
    p.setColor(
        QPalette::Text,
        readable ? desktop : QColor::fromRgb(m_ctx.theme.color(look::ThemeColor::value_fore)));
    m_text->setPalette(p);
}

void TextViewerWindow::on_load()
{
    const QString name =
        QString::fromStdString(m_ctx.settings.get_setting("Viewer Font Name", "Lucida Console"));
    const int size = m_ctx.settings.get_setting_long("Viewer Font Size", 10);
    QFont f(name);
    f.setStyleHint(QFont::Monospace);
    // A stored size outside 1..199 is ignored and the font keeps its default size.
    if (size > 0 && size < 200) f.setPointSize(size);
    m_text->setFont(f);
}

void TextViewerWindow::on_unload()
{
    stop_reading();
    // The fixed defaults: a changed font in the store lasts one opening.
    m_ctx.settings.save_setting("Viewer Font Name", "Lucida Console");
    m_ctx.settings.save_setting_long("Viewer Font Size", 10);
}

void TextViewerWindow::stop_reading()
{
    m_reader.stop();
    m_pending = {};
    m_at = 0;
    m_closing.clear();
    m_progress->hide();
}

void TextViewerWindow::show_text(const QString& caption, const QString& text)
{
    open_window();
    // Lets the window appear before any old read is stopped and the new text set.
    QCoreApplication::processEvents();
    stop_reading();
    setWindowTitle(caption);
    m_text->setPlainText(text);
}

void TextViewerWindow::show_file(const QString& path)
{
    open_window();
    QCoreApplication::processEvents();
    stop_reading();
    setWindowTitle(path);
    m_text->clear();
    const std::string file = shell::byte_path(path);
    platform::FileRead r = platform::read_file_head(file, shown_limit);
    // The title is already the path, so a missing file shows an empty viewer under it.
    if (r.end == platform::FileReadEnd::missing) return;   // no log: an empty viewer
    shell::Result<platform::FileRead> read =
        shell::read_outcome(std::move(r), file, log_file_bound);
    if (!read) {
        m_ctx.show(read, this);
        return;
    }
    m_pending = std::move(read.value->bytes);
    // A file size above the bytes read means the read stopped at shown_limit.
    if (read.value->size > static_cast<std::int64_t>(m_pending.size())) {
        // A long run's log: its first part up to its last whole line (any line end).
        const std::size_t end = m_pending.find_last_of("\r\n");
        // find_last_of matches either CR or LF: bytes ending "abc\r\nde" keep everything through
        // the LF and drop "de"; with no line end at all nothing is kept but the closing line.
        m_pending.resize(end == std::string::npos ? 0 : end + 1);
        m_closing = QStringLiteral("The rest of the log is in the file %1, which has %2 bytes.")
                        .arg(path, QString::number(read.value->size));
    }
    // An empty file that was not cut leaves the viewer empty and loading() false.
    if (m_pending.empty() && m_closing.isEmpty()) return;
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    // The bar appears only when more than one piece is needed.
    m_progress->setVisible(m_pending.size() > piece_bytes);
    // The first piece is inserted at once; the timer runs only if more remain.
    read_piece();
    if (loading()) m_reader.start();
}

void TextViewerWindow::read_piece()
{
    if (!loading()) return;
    std::size_t n = std::min<std::size_t>(piece_bytes, m_pending.size() - m_at);
    // A CR LF cut between two pieces would make two line breaks.
    if (n > 0 && m_pending[m_at + n - 1] == '\r' && m_at + n < m_pending.size()) ++n;
    QString text = QString::fromLatin1(m_pending.data() + m_at, static_cast<qsizetype>(n));
    m_at += n;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The notice comes after the file's last piece.
    if (m_at >= m_pending.size()) text += m_closing;
    QTextCursor c(m_text->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    m_progress->setValue(
        static_cast<int>(m_at * 1000 / std::max<std::size_t>(m_pending.size(), 1)));
    if (m_at >= m_pending.size()) {
        // Clears m_pending, m_at and m_closing, so loading() becomes false.
        stop_reading();
        m_text->moveCursor(QTextCursor::Start);
    }
}

void TextViewerWindow::copy_text()
{
    // Copies whatever has been inserted so far, even during a read.
    QApplication::clipboard()->setText(m_text->toPlainText());
}

void TextViewerWindow::print_text()
{
    if (loading()) return;   // the whole text, not the part read so far
    // print may be left empty, and then nothing is printed.
    if (print) print(windowTitle(), m_text->toPlainText());
}

}   // namespace debug
