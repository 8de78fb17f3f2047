#pragma once

#include "shell/windows/window_look.h"

#include <QDialog>
#include <optional>
#include <QString>
#include <array>
#include <vector>

class QLabel;
class QPushButton;

namespace shell {

struct AppContext;

// What the caller hands the select-option dialog and reads back from it.
struct OptionChoice {
    QString title1;
    QString title2;               // empty hides the second title line
    std::vector<QString> texts;   // options 0 .. last (at most 21)
    int index = -1;               // in: preselected option; out: chosen one, -1 cancelled
    QString text;                 // out: the chosen option's text, empty when cancelled
};

// A short list of options under two title lines: a click chooses, a double click
// chooses and selects, Page Up and Page Down move the choice; Select (Enter) keeps
// it, Cancel (Esc) gives -1.
class SelectOptionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int max_options = 21;

    // With a context the dialog takes the theme, the main font and the dialogs' scale.
    SelectOptionDialog(OptionChoice& choice, QWidget* parent = nullptr,
                       const AppContext* look = nullptr);

    QLabel* option_label(int i) const { return m_options[static_cast<std::size_t>(i)]; }
    QLabel* title_label(int line) const { return line == 1 ? m_title1 : m_title2; }
    QPushButton* select_button() const { return m_select; }
    QPushButton* cancel_button() const { return m_cancel; }
    // The width every title and option label takes.
    int list_width() const { return m_width; }

    // Shows the dialog modally; the choice is in the OptionChoice afterwards.
    static void select_option(OptionChoice& choice, QWidget* parent,
                              const AppContext* look = nullptr);

    // Cancel, Esc and the close box: no choice.
    void reject() override;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_option_list();
    void mark_selected_option();
    void choose(int i);
    int px(int twips) const;   // a design length in pixels at the dialog's scale

    OptionChoice& m_choice;
    std::optional<WindowLook> m_look;
    double m_scale = 1.0;
    int m_last = 0;
    int m_width = 0;
    QLabel* m_title1 = nullptr;
    QLabel* m_title2 = nullptr;
    std::array<QLabel*, max_options> m_options{};
    QPushButton* m_select = nullptr;
    QPushButton* m_cancel = nullptr;
};

}   // namespace shell
