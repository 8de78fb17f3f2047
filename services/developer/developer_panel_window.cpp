/*
 * Builds the hidden developer panel as a fixed-size window: labels, six check boxes and a log view
 * are laid out at design coordinates and scaled to the font. Clicking a box writes straight into
 * ctx.developer, and sync_boxes copies those flags back to the boxes after All On, All Off and
 * each load. Show ASM or COMP Load Log gets a keyword list's log, either through an editor's
 * registered callback or from a fresh list. Save Log File writes the view's text under the name of
 * the last shown log.
 */
#include "services/developer/developer_panel_window.h"

#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "services/shortcuts/shortcut_panel_widget.h"
#include "shell/app_context.h"
#include "shell/run/pacer.h"
#include "shell/windows/tool_window.h"
#include "shell/windows/window_frame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <vector>

namespace services {

namespace {
const QColor green(192, 255, 192), red(255, 192, 192), grey(192, 192, 192);
const QColor blue(192, 192, 255), yellow(255, 255, 192), orange(255, 224, 192);
// Window size in design units; the constructor scales it with the same DesignScale as the widgets.
constexpr int design_width = 801, design_height = 409;

// The places of the six boxes, in the order of developer_switches.
constexpr QRect box_places[6] = {{4, 52, 301, 21},   {4, 76, 301, 21},   {312, 4, 301, 21},
                                 {312, 28, 301, 21}, {312, 52, 301, 21}, {312, 76, 301, 21}};
// The two blue boxes are the two flags that apply_developer_switches passes to the compiler.
const QColor box_colours[6] = {grey, grey, grey, grey, blue, blue};

QString view_text(const std::string& log)
{
    // Decodes the bytes as Latin-1 and turns CR LF into LF, the line form that save_load_log
    // expects from the view.
    return QString::fromLatin1(log.data(), static_cast<qsizetype>(log.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
}   // namespace

DeveloperPanelWindow::DeveloperPanelWindow(shell::AppContext& ctx,
                                           std::function<void()> hide_button)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_hide_button(std::move(hide_button))
{
    setWindowTitle(QStringLiteral("Quillmarn Panel"));
    shell::apply_main_font(this, ctx.settings);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(p);
    std::vector<std::pair<QWidget*, QRect>> design;
    struct Command {
        const char* name;
        const char* caption;
        QRect place;
        QColor back;
        std::function<void()> click;
    };
    const Command commands[] = {
        {"lab_hide",
         "Hide QM Panel button",
         {4, 4, 301, 21},
         green,
         [this] {
             // When no callback was given, the label does nothing.
             if (m_hide_button) m_hide_button();
         }},
        {"lab_on",
         "All On",
         {4, 28, 69, 21},
         red,
         [this] {
             // set_all_switches changes the flags without touching the boxes, so sync_boxes
             // follows it to show the new state.
             set_all_switches(m_ctx.developer, true);
             sync_boxes();
         }},
        {"lab_off",
         "All Off",
         {76, 28, 69, 21},
         red,
         [this] {
             set_all_switches(m_ctx.developer, false);
             sync_boxes();
         }},
        {"lab_save", "Save Log File", {620, 4, 177, 21}, yellow, [this] { save_log(); }},
        {"lab_cfgloadlog", "Show CFG Load Log", {620, 28, 177, 21}, grey, [] {}},
        {"lab_asmloadlog",
         "Show ASM Load Log",
         {620, 52, 177, 21},
         orange,
         [this] { show_log(KeywordLog::asm_list); }},
        {"lab_comploadlog",
         "Show COMP Load Log",
         {620, 76, 177, 21},
         orange,
         [this] { show_log(KeywordLog::basic_list); }},
    };
    for (const Command& c : commands) {
        auto* l = new CommandLabel(QString::fromLatin1(c.caption), this, c.click);
        l->setObjectName(QString::fromLatin1(c.name));
        set_command_look(l, c.back);
        design.push_back({l, c.place});
        m_commands[l->objectName()] = l;
    }
    // Index i ties together the table entry, its place, its colour and its slot in m_boxes.
    for (std::size_t i = 0; i < developer_switches.size(); ++i) {
        const DeveloperSwitch& s = developer_switches[i];
        auto* box = new QCheckBox(
            QString::fromLatin1(s.caption.data(), static_cast<qsizetype>(s.caption.size())), this);
        box->setObjectName(
            QString::fromLatin1(s.control.data(), static_cast<qsizetype>(s.control.size())));
        box->setStyleSheet(
            QStringLiteral("QCheckBox { background: %1; }").arg(box_colours[i].name()));
        design.push_back({box, box_places[i]});
        // clicked comes only from the user, not from setChecked in sync_boxes, so refreshing the
        // boxes never writes a flag. s refers into the static table and so outlives the box.
        connect(box, &QCheckBox::clicked, this,
                [this, &s](bool on) { m_ctx.developer.*s.member = on; });
        m_boxes[i] = box;
    }
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("tabla"));
    design.push_back({m_view, {4, 100, 793, 305}});
    DesignScale scale(f, 15.0);
    // The view is left out of the fit; every widget, the view included, is then placed at its
    // scaled rectangle.
    for (const auto& [w, r] : design)
        if (w != m_view) scale.fit(w, r.width());
    for (const auto& [w, r] : design) scale.place(w, r);
    setFixedSize(scale.across(design_width), scale.down(design_height));
}

void DeveloperPanelWindow::load()
{
    // The flags may have changed since the last showing, so the boxes are made to match them
    // before the window appears.
    sync_boxes();
    show();
    raise();
    activateWindow();
}

void DeveloperPanelWindow::sync_boxes()
{
    for (std::size_t i = 0; i < developer_switches.size(); ++i)
        m_boxes[i]->setChecked(m_ctx.developer.*developer_switches[i].member);
}

QCheckBox* DeveloperPanelWindow::check_box(std::string_view control) const
{
    for (std::size_t i = 0; i < developer_switches.size(); ++i)
        if (developer_switches[i].control == control) return m_boxes[i];
    // An unknown control name gives null, as command does for an unknown label name.
    return nullptr;
}

QLabel* DeveloperPanelWindow::command(const QString& name) const
{
    const auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : it->second;
}

void DeveloperPanelWindow::show_log(KeywordLog log)
{
    // The emptied view shows before the rebuild.
    m_view->clear();
    m_view->setFocus();
    m_ctx.pacer.yield();
    // The load-log flag is set before either rebuild runs and is not cleared here.
    m_ctx.developer.load_log_on = true;
    // Save Log File uses this name. It stays empty until a log has been shown, and saving then
    // gives "Nothing to save...".
    m_shown_log_name = std::string(shown_log_name(log));
    const auto& rebuild = log == KeywordLog::asm_list ? m_ctx.services.asm_keyword_log
                                                      : m_ctx.services.basic_keyword_log;
    // An editor that holds the list rebuilds its own; else a fresh list shows the log.
    const std::string text = rebuild ? rebuild() : fresh_keyword_load_log(log);
    m_view->setPlainText(view_text(text));
    m_view->setFocus();
}

void DeveloperPanelWindow::save_log()
{
    const LogSaveOutcome r =
        save_load_log(m_ctx.data_folder, m_shown_log_name, m_view->toPlainText());
    // The outcome's style picks the kind of box: information, error or plain.
    m_ctx.dialogs.message_box(r.message, r.style);
}

void DeveloperPanelWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    shell::centre_window(this);   // no place of its own is kept
}

}   // namespace services
