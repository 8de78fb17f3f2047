/*
 * Builds the "Auto Start Options" dialog from the shared option table: two framed headings, a
 * check box per option and a Close button. Each is placed at its design coordinates times a factor
 * taken from the main font's height. The constructor loads the stored options into the caller's
 * object and ticks the boxes. close_command, reached from the button or from Enter, Return or
 * Escape, writes the boxes back into that object, saves them and accepts; closing from the title
 * bar does not pass through it.
 */
#include "services/auto_start_dialog.h"

#include "platform/settings_store.h"
#include "shell/windows/window_frame.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace services {

namespace {
// The design in pixels of 15 twips; the font's height against the design font's
// scales it.
constexpr int design_width = 241, design_height = 281;
// Box tops in table order: the nine window options from 28, 16 apart, the three file options from
// 200 below the second heading, then Remember at 260 beside Close.
constexpr int check_tops[auto_start_count] = {28, 44, 60, 76, 92, 108, 124, 140, 156,
                                              200, 216, 232, 260};
}  // namespace

AutoStartDialog::AutoStartDialog(const platform::SettingsStore& store, AutoStartOptions& options,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_store(store), m_options(options)
{
    setWindowTitle(QStringLiteral("Auto Start Options"));
    QFont f = font();
    f.setFamily(QString::fromStdString(store.get_setting("Main Font", "Tahoma")));
    setFont(f);
    // A 16-pixel-high font gives 16/13, so a top of 28 becomes 34; the factor never drops below 1.
    const double u = std::max(1.0, QFontMetrics(f).height() / 13.0);
    auto place = [u](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(static_cast<int>(std::lround(x * u)), static_cast<int>(std::lround(y * u)),
                       static_cast<int>(std::lround(width * u)),
                       static_cast<int>(std::lround(height * u)));
    };
    const std::pair<const char*, int> headings[] = {{"Auto Window Open:", 8},
                                                    {"Auto File Load:", 180}};
    for (const auto& [text, top] : headings) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        place(l, 8, top, 165, 17);
    }
    for (std::size_t i = 0; i < auto_start_count; ++i) {
        const AutoStartOption& o = auto_start_options[i];
        auto* box = new QCheckBox(QString::fromLatin1(o.caption.data(),
                                                      static_cast<qsizetype>(o.caption.size())),
                                  this);
        // Remember is only 141 wide and ends at 149, clear of Close at 176.
        place(box, 8, check_tops[i], o.id == AutoStart::remember ? 141 : 225, 15);
        m_boxes[i] = box;
    }
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setDefault(true);
    place(m_close, 176, 256, 57, 21);
    connect(m_close, &QPushButton::clicked, this, &AutoStartDialog::close_command);
    setFixedSize(static_cast<int>(std::lround(design_width * u)),
                 static_cast<int>(std::lround(design_height * u)));

    m_options = load_auto_start_settings(store);
    for (const AutoStartOption& o : auto_start_options)
        check_box(o.id)->setChecked(m_options.on(o.id));
}

void AutoStartDialog::close_command()
{
    for (const AutoStartOption& o : auto_start_options)
        m_options[o.id] = check_box(o.id)->isChecked() ? 1 : 0;
    save_auto_start_settings(m_store, m_options);
    accept();
}

void AutoStartDialog::keyPressEvent(QKeyEvent* e)
{
    // "Close" is both the default and the cancel button.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        close_command();
        return;
    }
    QDialog::keyPressEvent(e);
}

void AutoStartDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    shell::centre_frame(this);   // no place of its own is kept
}

}  // namespace services
