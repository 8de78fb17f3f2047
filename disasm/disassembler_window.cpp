/*
 * Builds and drives the disassembler tool window: a path row above a fixed-font listing box, a
 * progress box that floats over the centre, and the File, Tools and Options menus. A load reads an
 * OBJ file as raw bytes, or a HEX file through the Intel HEX reader, into the Disassembler's own
 * image, then shows the path and reports the size. A disassembly turns that image into text in the
 * box, which Save writes to a file and Print sends to a printer. Loads and runs set m_busy and
 * disable the three menus while they call the pacer's yield, so any command reached during those
 * yields returns early. The two option checks and the last load filter index are kept in the
 * settings store and read back in on_load.
 */
#include "disasm/disassembler_window.h"

#include "core/machine.h"
#include "disasm/disasm_command_ids.h"
#include "disasm/listing.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/latin1.h"
#include "shell/windows/print_command.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/output_plan.h"
#include "shell/files/file_questions.h"
#include "shell/files/intel_hex.h"
#include "shell/files/program_images.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/windows/elided_label.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_frame.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>

namespace disasm {

namespace {

// Divides sizes given in twips to get pixels.
constexpr int twips = shell::twips_per_pixel;
// The design size is the smallest the window keeps.
constexpr int design_width = 6855 / twips, design_height = 4575 / twips;

// The order of the filters matters: the HEX entry is index 2, and load_disassembler_file treats
// index 2 as the Intel HEX choice.
const QString open_filter =
    QStringLiteral("Binary OBJ files (*.obj);;Intel HEX files (*.hex);;All files (*.*)");

}   // namespace

// m_dis is created only here and lives as long as the window does. Reopening the window clears the
// view but leaves the loaded image in place.
DisassemblerWindow::DisassemblerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                       std::function<QString()> simulator_program, QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent),
      m_simulator_program(std::move(simulator_program)), m_dis(std::make_unique<Disassembler>())
{
    setWindowTitle(QStringLiteral("Disassembler"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // The zero margins and spacing let the listing fill the window below the path row.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QGridLayout;
    top->setContentsMargins(4, 2, 4, 2);
    // A gap between the caption and the path's box: the window's layout stands
    // without spacing, which this row would otherwise take.
    top->setHorizontalSpacing(fontMetrics().averageCharWidth());
    auto* caption = new QLabel(QStringLiteral("Loaded program"), central);
    top->addWidget(caption, 0, 0);
    // Drawn cut to the box, the file name kept: a long path neither widens the window
    // nor runs past the box at both ends.
    m_path = new shell::ElidedLabel(Qt::ElideLeft, central);
    // Shares the path's grid cell and is hidden until set_path has a shortened form to show.
    m_path_short = new shell::ElidedLabel(Qt::ElideLeft, central);
    for (QLabel* l : {m_path, m_path_short}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        top->addWidget(l, 0, 1);   // the short form lies over the full path
    }
    top->setColumnStretch(1, 1);
    m_path_short->hide();
    layout->addLayout(top);
    m_listing = new QPlainTextEdit(central);
    m_listing->setLineWrapMode(QPlainTextEdit::NoWrap);   // no listing line wraps
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_listing->setFont(fixed);
    // Sets a tab stop every eight space widths, so tab-separated listing columns line up as they
    // would in a plain text file.
    m_listing->setTabStopDistance(8 * QFontMetricsF(fixed).horizontalAdvance(QLatin1Char(' ')));
    layout->addWidget(m_listing, 1);
    setCentralWidget(central);

    // The progress box is a child of the central widget but is not in its layout, so it floats
    // over the listing. center_frame places it.
    m_frame = new QGroupBox(QStringLiteral("Disassembling in progress..."), central);
    auto* frame_layout = new QVBoxLayout(m_frame);
    m_progress1 = new QLabel(m_frame);
    m_progress2 = new QLabel(m_frame);
    for (QLabel* l : {m_progress1, m_progress2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setMinimumWidth(220);
        frame_layout->addWidget(l);
    }
    m_frame->setAutoFillBackground(true);
    // Gives the box a size before the first centring.
    m_frame->adjustSize();
    m_frame->hide();

    build_menus();
    // The design size is both the starting size and the minimum size.
    resize(design_width, design_height);
    setMinimumSize(design_width, design_height);
    keep_size(shell::KeptSize::client);
    using look::ThemeColor;
    // Three colour groups: the window background, with its foreground left as it is; the caption
    // and the progress box in control colours; and the four value boxes in value colours.
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{caption, m_frame}, ThemeColor::control_back, ThemeColor::control_fore},
                     {{m_path, m_path_short, m_progress1, m_progress2},
                      ThemeColor::value_back,
                      ThemeColor::value_fore}});
}

void DisassemblerWindow::build_menus()
{
    // Each menu and item is registered by its cmd name in m_named, which is how action() and
    // menu() find it later.
    QMenu* file = m_named.add_menu(cmd::menu1, QStringLiteral("&File"));
    connect(m_named.add_action(file, cmd::menuopen, QStringLiteral("&Load Program"),
                               QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &DisassemblerWindow::load_program_command);
    connect(m_named.add_action(file, cmd::menusave, QStringLiteral("&Save Listing"),
                               QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &DisassemblerWindow::save_listing_command);
    connect(m_named.add_action(file, cmd::menuprint, QStringLiteral("&Print"),
                               QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &DisassemblerWindow::print_command);
    QMenu* tools = m_named.add_menu(cmd::menu2, QStringLiteral("&Tools"));
    connect(m_named.add_action(tools, cmd::menudisassemble, QStringLiteral("&Disassemble"),
                               QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, &DisassemblerWindow::disassemble_command);
    QMenu* options = m_named.add_menu(cmd::menu3, QStringLiteral("&Options"));
    QAction* no_opcodes =
        m_named.add_action(options, cmd::menunoopcodes, QStringLiteral("Listing Without Opcodes"));
    QAction* auto_load = m_named.add_action(
        options, cmd::menuautoload, QStringLiteral("Auto Load Program Loaded in the Simulator"));
    // Both option items are check items. Their state is read from the action whenever it is
    // needed, not from a copy.
    for (QAction* a : {no_opcodes, auto_load}) a->setCheckable(true);
    connect(no_opcodes, &QAction::triggered, this, &DisassemblerWindow::toggle_no_opcodes);
    connect(auto_load, &QAction::triggered, this, &DisassemblerWindow::toggle_auto_load);
    // This Disassemble item is added with no menu, so it sits outside the three menus that
    // set_menus_enabled turns off. It stays live during yields, and disassemble_command guards
    // against that with m_busy.
    connect(m_named.add_action(nullptr, cmd::menudisassemble2, QStringLiteral("Disassemble")),
            &QAction::triggered, this, &DisassemblerWindow::disassemble_command);
}

void DisassemblerWindow::set_menus_enabled(bool on)
{
    // Disabling a top-level menu's action greys every item inside that menu. Items outside the
    // three menus are not touched.
    for (const char* name : {cmd::menu1, cmd::menu2, cmd::menu3})
        menu(QString::fromLatin1(name))->menuAction()->setEnabled(on);
}

// An empty m_path is how the other commands tell that nothing is loaded. Passing an empty path
// clears both labels and hides the short one.
void DisassemblerWindow::set_path(const QString& path)
{
    m_path->setText(path);
    m_path_short->setText(shell::long_path_end(path));
    // The short form from long_path_end is shown only when it is non-empty. Otherwise the full
    // path underneath shows through.
    m_path_short->setVisible(!m_path_short->text().isEmpty());
    // Keeps the short label above the full one in their shared cell.
    m_path_short->raise();
}

void DisassemblerWindow::open_window()
{
    // A run is still filling this window, so the base open path is skipped. The window is
    // re-registered and shown as it is, and the running load or disassembly finishes into it.
    if (m_busy && !is_loaded()) {
        // Closed while a load or a disassembly yields: the run fills it when it ends.
        m_windows.opened(form_number, this);
        show();
        return;
    }
    ToolWindow::open_window();
}

void DisassemblerWindow::lay_out()
{
    set_path(QString());
    m_listing->clear();
}

void DisassemblerWindow::on_load()
{
    const platform::SettingsStore& s = m_ctx.settings;
    // The no-opcodes option is stored as the text ON or OFF and defaults to OFF. Auto load is
    // stored as a number and defaults to on.
    action(cmd::menunoopcodes)->setChecked(s.get_setting("Listing Without Opcodes", "OFF") == "ON");
    const bool auto_load = s.get_setting_long("Disassembler Auto Load", 1) != 0;
    action(cmd::menuautoload)->setChecked(auto_load);
    // Lets pending events run before a possibly long load.
    m_ctx.pacer.yield();
    // An unset callback counts the same as an empty path: no auto load.
    const QString program = m_simulator_program ? m_simulator_program() : QString();
    if (!auto_load || program.isEmpty()) return;
    shell::remember_last_path(m_ctx, program);
    // Derives the filter index from the program's name and the stored index, then stores the
    // result, so both a later Load dialog and the reader choice follow it.
    const int index = shell::filter_index_for(shell::byte_path(program),
                                              s.get_setting_long("File Load Filter Index", 1));
    s.save_setting_long("File Load Filter Index", index);
    load_disassembler_file(program, index);
}

void DisassemblerWindow::load_program_command()
{
    if (m_busy) return;
    const platform::SettingsStore& s = m_ctx.settings;
    const platform::FileChoice c =
        m_ctx.dialogs.open_file(QStringLiteral("Select Program File"), m_ctx.options.last_path,
                                open_filter, s.get_setting_long("File Load Filter Index", 1));
    // A cancelled dialog gives an empty path and changes nothing.
    if (c.path.isEmpty()) return;
    shell::remember_last_path(m_ctx, c.path);
    // The chosen name and the dialog's filter together decide the index, which is saved for the
    // next dialog and picks how the file is read.
    const int index = shell::filter_index_for(shell::byte_path(c.path), c.filter_index);
    s.save_setting_long("File Load Filter Index", index);
    load_disassembler_file(c.path, index);
}

void DisassemblerWindow::loaded(int size)
{
    // Records how many image bytes the listing disassembler covers. The old listing is cleared
    // because it no longer matches the image.
    m_dis->dis_size = size;
    m_listing->clear();
    m_ctx.pacer.yield();
    m_ctx.notice(QString::fromStdString(shell::size_report(size, false)), platform::MsgStyle::plain,
                 this);
}

void DisassemblerWindow::load_disassembler_file(const QString& path, int filter_index)
{
    if (m_busy) return;
    const std::string bytes_path = shell::byte_path(path);
    // Filter index 2 is the HEX entry of open_filter. Every other index, including All files,
    // reads the file as raw bytes.
    if (filter_index == 2) {
        m_busy = true;
        set_menus_enabled(false);
        m_ctx.pacer.yield();
        // On failure the error is shown, and the image, the path and the listing all stay as they
        // were.
        const shell::Result<shell::HexImage> r = shell::load_intel_hex(bytes_path);
        if (r) {
            set_path(QDir::toNativeSeparators(path));
            m_ctx.pacer.yield();
            // Copies the HEX reader's whole image into the Disassembler's image from address 0.
            // The reported size comes from the reader, not from the copy.
            std::copy(r.value->hex_image.begin(), r.value->hex_image.end(),
                      m_dis->dis_image.begin());
            loaded(r.value->size);
        } else {
            m_ctx.show(r, this);
        }
        set_menus_enabled(true);
        m_busy = false;
        return;
    }
    // Read before anything changes, so a file that cannot be read (or has grown
    // meanwhile) leaves the previous program loaded.
    const shell::Result<std::string> r = shell::read_raw_image(bytes_path, 0);
    if (!r) {
        m_ctx.show(r, this);
        return;
    }
    m_busy = true;
    set_menus_enabled(false);
    m_ctx.pacer.yield();
    set_path(QDir::toNativeSeparators(path));
    m_ctx.pacer.yield();
    // Zeroes the whole image first, so bytes left from a longer earlier file do not remain past
    // the end of this one.
    m_dis->dis_image.fill(0);
    std::copy(r.value->begin(), r.value->end(), m_dis->dis_image.begin());
    loaded(static_cast<int>(r.value->size()));
    set_menus_enabled(true);
    m_busy = false;
}

void DisassemblerWindow::disassemble_command()
{
    // The top-level item stays enabled during the yields of a load or a run, and
    // runs share the image and its label table: a second one never starts.
    if (m_busy) return;
    // An empty path label means no program has been loaded since the window opened or was laid
    // out.
    if (m_path->text().isEmpty()) {
        m_ctx.notice(QStringLiteral("Please load program file first."),
                     platform::MsgStyle::information, this);
        return;
    }
    m_busy = true;
    set_menus_enabled(false);
    m_listing->clear();
    // Centres the progress box over the cleared listing before showing it.
    center_frame();
    m_frame->show();
    m_frame->raise();
    m_ctx.pacer.yield();
    // Copies the machine's unofficial-opcode option at the start of each run, so a change made in
    // the simulator applies to the next run.
    m_dis->opt_unofficial = m_ctx.machine.opt_unofficial;
    // Events and the progress texts once per time budget, not after every row: a
    // long listing comes in quickly and the window still answers meanwhile.
    QElapsedTimer since;
    since.start();
    std::string line1, line2;
    ListingProgress progress;
    // show only stores the two texts. yield is what puts them on screen.
    progress.show = [&](const std::string& a, const std::string& b) {
        line1 = a;
        line2 = b;
    };
    progress.yield = [&] {
        // With the 16 ms budget, a call 10 ms after the last yield returns at once. A call at 16
        // ms or later restarts the timer, updates both labels and yields.
        if (since.elapsed() < m_yield_budget_ms) return;
        since.restart();
        m_progress1->setText(QString::fromStdString(line1));
        m_progress2->setText(QString::fromStdString(line2));
        m_ctx.pacer.yield();
    };
    const bool no_opcodes = action(cmd::menunoopcodes)->isChecked();
    // With no opcodes the listing is produced as assembler source; otherwise it is produced as a
    // full listing.
    const std::string text = disassemble_listing(
        *m_dis, no_opcodes ? ListingForm::source : ListingForm::listing, &progress);
    // The listing bytes are read as Latin-1 characters, matching the Latin-1 bytes that Save
    // writes back.
    m_listing->setPlainText(platform::latin1(text));
    m_frame->hide();
    m_progress1->clear();
    m_progress2->clear();
    set_menus_enabled(true);
    m_busy = false;
}

void DisassemblerWindow::toggle_no_opcodes()
{
    const QAction* a = action(cmd::menunoopcodes);   // checked by the click
    m_ctx.settings.save_setting("Listing Without Opcodes", a->isChecked() ? "ON" : "OFF");
    // The shown listing always has the current form.
    if (!m_path->text().isEmpty()) disassemble_command();
}

void DisassemblerWindow::toggle_auto_load()
{
    const QAction* a = action(cmd::menuautoload);
    // Stored as 1 or 0, matching the number that on_load reads.
    m_ctx.settings.save_setting_long("Disassembler Auto Load", a->isChecked() ? 1 : 0);
}

void DisassemblerWindow::save_listing_command()
{
    if (m_busy) return;
    if (m_listing->toPlainText().isEmpty()) {
        m_ctx.notice(QStringLiteral("There is no listing to save."),
                     platform::MsgStyle::information, this);
        return;
    }
    // The option at save time picks the dialog, the filter and the extension. It does not check
    // which form the shown listing was made in.
    const bool source = action(cmd::menunoopcodes)->isChecked();
    const QString ext = source ? QStringLiteral(".asm") : QStringLiteral(".lst");
    const platform::FileChoice c =
        source ? m_ctx.dialogs.save_file(
            QStringLiteral("Save Disassembler Listing As Assembler Source"),
            m_ctx.options.last_path, QStringLiteral("Assembler ASM files (*.asm);;All files (*.*)"),
            1)
               : m_ctx.dialogs.save_file(
                   QStringLiteral("Save Disassembler Listing As"), m_ctx.options.last_path,
                   QStringLiteral("Listing LST files (*.lst);;All files (*.*)"), 1);
    if (c.path.isEmpty()) return;
    shell::remember_last_path(m_ctx, c.path);
    // Rebuilds the name as folder, base and extension, so the saved name ends in the extension
    // that matches the chosen form.
    const QString path = platform::folder_of(c.path) + platform::base_of(c.path, ext) + ext;
    // Asks before an existing file is replaced. Declining ends the save quietly.
    if (!shell::may_overwrite(m_ctx, path)) return;
    // The box shows lines; the file has CR LF line ends, one byte per character.
    QString text = m_listing->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = text.toLatin1();
    // An empty optional ends quietly. A failed Result is shown. Only a success leads to the saved
    // notice.
    const std::optional<shell::Result<bool>> w = shell::save_to_chosen_name(
        *m_ctx.file_holders, m_ctx.dialogs, QStringLiteral("Save Listing"), path,
        std::string_view(bytes.constData(), bytes.size()));
    if (!w) return;
    if (!*w) {
        m_ctx.show(*w);
        return;
    }
    m_ctx.notice(
        QStringLiteral("File ") + QDir::toNativeSeparators(path) + QStringLiteral(" saved."),
        platform::MsgStyle::plain, this);
}

void DisassemblerWindow::print_command()
{
    if (m_busy) return;
    const QString text = m_listing->toPlainText();
    if (text.isEmpty()) {
        m_ctx.notice(QStringLiteral("The viewer is empty."), platform::MsgStyle::information, this);
        return;
    }
    // The print title is the file name taken from the shown path.
    const QString path = QDir::fromNativeSeparators(m_path->text());
    const QString title = platform::name_of(path);
    QPrinter printer(QPrinter::HighResolution);
    // Printing starts only after a printer has been chosen.
    if (!m_ctx.dialogs.choose_printer(printer)) return;   // cancelled: no word
    shell::print_chosen(m_ctx, printer, this, title, text);
}

void DisassemblerWindow::center_frame()
{
    QWidget* area = centralWidget();
    // Resizes the box to fit its current texts before centring it in the central widget.
    m_frame->adjustSize();
    m_frame->move(shell::centred(area->rect(), m_frame->size()));
}

void DisassemblerWindow::resizeEvent(QResizeEvent* event)
{
    // Keeps the floating progress box centred after every resize.
    QMainWindow::resizeEvent(event);
    center_frame();
}

}   // namespace disasm
