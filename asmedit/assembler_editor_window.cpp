// The assembler editor window as a frame: panes, splitter, menus, load and close.
#include "asmedit/assembler_editor_window.h"
#include "asmedit/asmedit_command_ids.h"

#include "editor/editor_shell.h"
#include "editor/source_file_window_settings.h"
#include "asmedit/source_commands.h"
#include "editor/source_text_rules.h"
#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/free_memory.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/options.h"
#include "shell/run/pacer.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_frame.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <utility>

namespace asmedit {

// The bar between the panes: dragging it moves the boundary, which is stored.
class SplitterBar : public QFrame {
public:
    // Keeps the window pointer so its mouse handlers can write the window's private drag state
    // directly; SplitterBar is a friend of the window.
    explicit SplitterBar(AssemblerEditorWindow* w, QWidget* parent) : QFrame(parent), m_w(w)
    {
        setFrameShape(QFrame::Box);
        setCursor(Qt::SizeVerCursor);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(224, 224, 224));
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The grab offset inside the bar is kept so splitter_moved can subtract it, which makes
        // the bar's top follow the pointer without jumping to it.
        m_w->m_splitter_dragging = true;
        m_w->m_splitter_grab_y = static_cast<int>(e->position().y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_w->m_splitter_dragging = false; }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves are ignored while layout_panes is running (m_resize_busy), so a relayout is never
        // started from inside another.
        if (m_w->m_splitter_dragging && !m_w->m_resize_busy)
            m_w->splitter_moved(static_cast<int>(e->position().y()));
    }

private:
    AssemblerEditorWindow* m_w;
};

namespace {

using shell::twips_per_pixel;
constexpr int source_top = 4;   // 60 twips
constexpr int splitter_height = 5;

// Reads the setting as text, with dflt when it is missing, and turns its leading number into a
// rounded int.
int setting_number(const platform::SettingsStore& store, const std::string& name,
                   const std::string& dflt)
{
    return platform::rounded_int(platform::leading_number(store.get_setting(name, dflt)));
}

}   // namespace

// Builds the child widgets and the menus before any setting is read. Placing the panes is left to
// layout_panes, and the progress frame stays hidden until an assembly shows it. The settings and
// the pane contents come in on_load.
AssemblerEditorWindow::AssemblerEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                             editor::EditorShell& shell)
    : SourceFileWindow(ctx, windows, form_number, assembler_source_kind, shell, nullptr),
      m_keywords(ctx.window_open)
{
    QWidget* central = centralWidget();
    m_listing = new platform::ListingView(central);
    m_listing->setFocusPolicy(Qt::ClickFocus);   // out of the tab order
    m_splitter = new SplitterBar(this, central);
    m_progress = new QFrame(central);
    m_progress->setFrameShape(QFrame::Box);
    m_progress->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(m_progress);
    box->addWidget(new QLabel(QStringLiteral("Assembling in progress..."), m_progress));
    m_label1 = new QLabel(m_progress);
    m_label2 = new QLabel(m_progress);
    box->addWidget(m_label1);
    box->addWidget(m_label2);
    m_progress->resize(240, 90);
    m_progress->hide();
    // Wheel events on the listing's viewport go to the window, where mouse_wheel picks the pane to
    // scroll from m_wheel_target.
    take_wheel_of(m_listing->viewport());
    build_menus();
    build_marks_options();
    build_tool_menus();
    connect_panes();
    // Below this the panes and menus no longer fit: 5000 x 6000 twips outside.
    setMinimumSize(5000 / twips_per_pixel, 6000 / twips_per_pixel);
    resize(640, 560);
    keep_size(shell::KeptSize::frame);
    // The panes keep the colours of the editor settings.
    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{m_progress}, ThemeColor::control_back, ThemeColor::control_fore},
                     {{m_label1, m_label2}, ThemeColor::value_back, ThemeColor::value_fore}});
}

void AssemblerEditorWindow::build_menus()
{
    using K = QKeySequence;
    // Connects an action to a member function that takes no arguments; the lambda drops the
    // checked flag that triggered passes.
    auto on = [this](QAction* a, void (AssemblerEditorWindow::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
    };
    // Reload is added in build_file_menu's callback, so it sits among the shared File items; Print
    // Listing is appended after them.
    QMenu* file = build_file_menu(QStringLiteral("&Print Source"), [this, &on](QMenu* file) {
        on(m_named.add_action(file, cmd::menureload, QStringLiteral("Reload"), K(Qt::Key_F5)),
           &AssemblerEditorWindow::reload_source);
    });
    on(m_named.add_action(file, cmd::menuprintlisting, QStringLiteral("Print Listing")),
       &AssemblerEditorWindow::print_listing);

    QMenu* edit = m_named.add_menu(cmd::menu2, QStringLiteral("&Edit"));
    add_run_items(edit, true);
    edit->addSeparator();
    add_marks_menus(edit);
    add_edit_commands(edit);
    add_comment_command(edit);
    edit->addSeparator();

    QMenu* tools = m_named.add_menu(cmd::menu3, QStringLiteral("&Tools"));
    on(m_named.add_action(tools, cmd::menuassemble, QStringLiteral("&Assemble"), K(Qt::Key_F7)),
       &AssemblerEditorWindow::assemble);
    on(m_named.add_action(tools, cmd::menuassembleload, QStringLiteral("Assemble && &Load"),
                          K(Qt::Key_F8)),
       &AssemblerEditorWindow::assemble_and_load);

    QMenu* options = m_named.add_menu(cmd::menu4, QStringLiteral("&Options"));
    QAction* hex =
        m_named.add_action(options, cmd::menusavehex, QStringLiteral("Generate HEX File Also"));
    // Checkable, so Qt flips the check before triggered fires, and toggle_gen_hex reads the new
    // state.
    hex->setCheckable(true);
    on(hex, &AssemblerEditorWindow::toggle_gen_hex);
    QAction* copy = m_named.add_action(options, cmd::menuobjcopy,
                                       QStringLiteral("Generate OBJ File Copy (Set Extension)"));
    copy->setCheckable(true);
    on(copy, &AssemblerEditorWindow::toggle_obj_copy);
    on(m_named.add_action(options, cmd::menuobjfill, QStringLiteral("OBJ File Fill Value")),
       &AssemblerEditorWindow::change_obj_fill);
    on(m_named.add_action(options, cmd::menuoffset,
                          QStringLiteral("Change Starting Address For OBJ Files Creation")),
       &AssemblerEditorWindow::change_obj_start);
    options->addSeparator();
    add_focus_mousemove_command(options);

    // A bare item on the menu bar rather than inside a menu; it stays hidden until an assembly
    // with errors shows it.
    m_goto_error = menuBar()->addAction(QStringLiteral("&Go To Next Error"));
    m_named.add_named(cmd::menu5, m_goto_error);
    connect(m_goto_error, &QAction::triggered, this, &AssemblerEditorWindow::go_to_next_error);
    m_goto_error->setVisible(false);
}

void AssemblerEditorWindow::connect_panes()
{
    using platform::SourceEditor;
    // Makes a slot that records which pane the wheel scrolls; mouse moves and focus both set it,
    // and the latest one wins.
    const auto target = [this](WheelTarget t) { return [this, t] { m_wheel_target = t; }; };
    connect(m_source, &SourceEditor::mouse_move, this, target(WheelTarget::source));
    connect(m_listing, &platform::ListingView::mouse_move, this, target(WheelTarget::listing));
    connect(m_source, &SourceEditor::focus_in, this, target(WheelTarget::source));
    connect(m_listing, &platform::ListingView::focus_in, this, target(WheelTarget::listing));
    connect(m_source, &SourceEditor::mouse_down, this, [this](int button) {
        // While the menu bar's Edit menu is disabled (an assembly) its pop-up is too.
        QMenu* edit = menu(cmd::menu2);
        if (button == 2 && edit->menuAction()->isEnabled()) edit->popup(QCursor::pos());
    });
    connect(m_source, &SourceEditor::new_line, this, [this] {
        // After a new line, whatever leading_tabs takes from the previous line is inserted;
        // nothing is inserted when it is empty.
        const std::string tabs =
            editor::leading_tabs(platform::latin1_bytes(m_source->previous_line_text()));
        if (!tabs.empty()) m_source->insert_text(QString::fromLatin1(tabs.c_str()));
    });
    // A click in the line-number column or the marks column puts the caret at the start of that
    // line; the first argument is ignored.
    auto listing_click = [this](int, int line) { m_listing->caret_to_line_start(line); };
    connect(m_listing, &platform::ListingView::line_numbers_click, this, listing_click);
    connect(m_listing, &platform::ListingView::marks_column_click, this, listing_click);
}

void AssemblerEditorWindow::on_load()
{
    // Output options are read first. Each tracking flag is on only when its stored number is
    // exactly 1: a stored 0 or 2 both give off, and a missing setting gives on.
    const platform::SettingsStore& s = m_ctx.settings;
    read_output_options();
    m_tasm_options = QString::fromLatin1(s.get_setting("TASM Command Line Options", "-80 -b"));
    m_asm_tracking = s.get_setting_long("Assembler Code Tracking", 1) == 1;
    m_asm_mark_next = s.get_setting_long("Assembler Code Tracking Mark Next", 1) == 1;
    m_asm_keep_in_focus = s.get_setting_long("Assembler Code Tracking Keep In Focus", 1) == 1;
    action(cmd::menuasstracking)->setChecked(m_asm_tracking);
    action(cmd::menuassmarknext)->setChecked(m_asm_mark_next);
    action(cmd::menuassfocus)->setChecked(m_asm_keep_in_focus);
    // The window is shown and both panes are set up before autostartload can run.
    init_assembler_window();
    // Read as text with "1" as the default, so a missing setting starts the load.
    if (setting_number(s, "Auto Start Asm", "1") == 1) autostartload();
}

void AssemblerEditorWindow::set_up_source_pane()
{
    platform::SourceEditor* pane = m_source;
    // The pane is cleared, given assembler syntax and finished before any keyword is added.
    // build_asm_keywords then feeds each word to it, and close_asm_keyword_set ends the set,
    // passing 1 while developer load logs are on. The last clear leaves the pane empty.
    editor::apply_editor_settings_a(m_ctx.settings, *pane);
    pane->clear_editor();
    pane->set_syntax_language(platform::SyntaxLanguage::assembler);
    pane->finish_setup();
    m_keywords.build_asm_keywords(
        [pane](const std::string& w) { pane->keyword_add(QString::fromLatin1(w.c_str())); });
    m_keywords.close_asm_keyword_set(m_ctx.developer.load_log_on ? 1 : 0);
    pane->clear_editor();
}

void AssemblerEditorWindow::set_up_listing_pane()
{
    platform::ListingView* pane = m_listing;
    editor::apply_editor_settings_a(m_ctx.settings, *pane);
    pane->clear_editor();
    pane->set_syntax_language(platform::SyntaxLanguage::assembler);
    // Old keywords are cleared first. The listing then gets the same words from
    // resend_asm_keywords instead of a second build.
    pane->clear_keywords();
    m_keywords.resend_asm_keywords(
        [pane](const std::string& w) { pane->keyword_add(QString::fromLatin1(w.c_str())); });
}

std::string AssemblerEditorWindow::keyword_load_log()
{
    m_keywords.build_asm_keywords(
        [this](const std::string& w) { m_source->keyword_add(QString::fromLatin1(w.c_str())); });
    m_keywords.close_asm_keyword_set(m_ctx.developer.load_log_on ? 1 : 0);
    // std::exchange hands over the log and leaves an empty string, so the next call starts a fresh
    // log.
    return std::exchange(m_keywords.asm_load_log, std::string());
}

void AssemblerEditorWindow::init_assembler_window()
{
    // The window is shown and activated, then one pacer yield lets that be handled before the
    // slower pane setup.
    show();
    raise();
    activateWindow();
    m_ctx.pacer.yield();
    set_up_source_pane();
    set_up_listing_pane();
    // Mode number 3 is used when the setting is missing.
    m_tracking_display = tracking_display(
        m_ctx.settings.get_setting_long("Assembler Code Tracking Display Mode", 3));
    m_source->setFocus();
    m_wheel_target = WheelTarget::source;
    clear_error_marks();
    read_focus_mousemove();
    apply_focus_mousemove();
    read_marks_options();
    read_help_panel_switch();
    hpanel_hide();
    apply_marks_options();
    read_autosave_settings();
    prepare_assembler_edit_menu();
    layout_panes();
}

void AssemblerEditorWindow::focus_mousemove_applied(bool on)
{
    m_listing->set_focus_with_mousemove(on);
}

void AssemblerEditorWindow::prepare_assembler_edit_menu()
{
    // Run-only items are visible only while the simulation runs. Clearing m_tables_stale_for_run
    // here ends the unmarked period started by an assembly made during a run.
    const bool running = m_shell.sim_running();
    m_tables_stale_for_run = false;   // a new run, or the end of one
    for (const char* name :
         {cmd::menustop, cmd::menustep, cmd::menuresume4, cmd::menuresume5, cmd::menuresume6})
        action(QString::fromLatin1(name))->setVisible(running);
}

void AssemblerEditorWindow::disable_assembler_menus()
{
    // Each of the four top-level menus is disabled through its menu-bar action, then two pacer
    // yields let pending events run.
    for (const char* name : {cmd::menu1, cmd::menu2, cmd::menu3, cmd::menu4})
        menu(QString::fromLatin1(name))->menuAction()->setEnabled(false);
    m_ctx.pacer.yield();
    m_ctx.pacer.yield();
}

void AssemblerEditorWindow::enable_assembler_menus()
{
    for (const char* name : {cmd::menu1, cmd::menu2, cmd::menu3, cmd::menu4})
        menu(QString::fromLatin1(name))->menuAction()->setEnabled(true);
    m_ctx.pacer.yield();
    m_ctx.pacer.yield();
}

void AssemblerEditorWindow::layout_panes()
{
    // Nothing is laid out while the window is minimized; changeEvent lays the panes out again when
    // it is restored.
    if (isMinimized()) return;
    m_resize_busy = true;
    // The boundary is stored in ten-thousandths of the central height. It is clamped to 2500..7500
    // and saved back, so a stored value out of range is corrected once. Example: h = 500 and p =
    // 7000 give t = 350, so the source runs from 4 with height 339, the splitter is at 350 with
    // height 5, and the listing starts at 358 with height 142.
    const int p = std::clamp(
        static_cast<int>(m_ctx.settings.get_setting_long("Assembler Line Position", 7000)), 2500,
        7500);
    m_ctx.settings.save_setting_long("Assembler Line Position", p);
    const QWidget* c = centralWidget();
    const int w = c->width(), h = c->height();
    const int t = platform::rounded_int(static_cast<double>(h) * p / 10000.0);
    // std::max keeps each height at zero or above when the window is too short for the gaps.
    m_source->setGeometry(0, source_top, w, std::max(0, t - 7 - source_top));
    m_splitter->setGeometry(0, t, w, splitter_height);
    m_listing->setGeometry(0, t + 8, w, std::max(0, h - (t + 8)));
    m_progress->move(shell::centred(QRect(0, 0, w, h), m_progress->size()));
    hpanel_layout();
    m_resize_busy = false;
}

void AssemblerEditorWindow::splitter_moved(int y_in_splitter)
{
    const int h = centralWidget()->height();
    // A zero height would divide by zero, so the move is ignored.
    if (h <= 0) return;
    // The new boundary is the bar's top plus the pointer's offset from where it was grabbed, as a
    // share of the height. Example: bar at 350, grabbed at 2, pointer at 52, height 500 gives (350
    // + 52 - 2) * 10000 / 500 = 8000, which is clamped to 7500.
    const double raw = (m_splitter->y() + y_in_splitter - m_splitter_grab_y) * 10000.0 / h;
    const int p = std::clamp(platform::rounded_int(raw), 2500, 7500);
    m_ctx.settings.save_setting_long("Assembler Line Position", p);
    layout_panes();
}

void AssemblerEditorWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    layout_panes();
}

void AssemblerEditorWindow::changeEvent(QEvent* e)
{
    ToolWindowOf::changeEvent(e);
    // Lays out again on restore, because layout_panes skipped the resizes made while the window
    // was minimized.
    if (e->type() == QEvent::WindowStateChange && !isMinimized()) layout_panes();
}

void AssemblerEditorWindow::mouse_wheel(int, int rotation, int, int)
{
    // A rotation of zero or more scrolls up and a negative one scrolls down. The wheel over the
    // source also hides the help panel.
    switch (m_wheel_target) {
    case WheelTarget::help_panel: hpanel_wheel(rotation); break;
    case WheelTarget::source:
        hpanel_hide();
        if (rotation >= 0) m_source->wheel_scroll_up();
        else m_source->wheel_scroll_down();
        break;
    case WheelTarget::listing:
        if (rotation >= 0) m_listing->wheel_scroll_up();
        else m_listing->wheel_scroll_down();
        break;
    case WheelTarget::none: break;
    }
}

void AssemblerEditorWindow::on_unload()
{
    // Cancels any pending stop-then-retry, so assemble_and_load does not fire for a closed window.
    m_retry.cancel();
    stop_autosave();
    // The listing and the error marks go with the window; the address tables stay for
    // its next load, as they describe the program loaded.
    clear_error_marks();
    m_listing->clear_editor();
    // Memory that the cleared listing freed is given back.
    platform::give_back_free_memory();
}

}   // namespace asmedit
