#pragma once

#include <QDialog>
#include <QTimer>
#include <vector>

class QLabel;

namespace shell {
struct AppContext;
}   // namespace shell

namespace asmedit {

// "Assembler Format Code Options": one row per layout setting; a click on a row asks
// for its value, which is stored at once. "OK" only closes.
class FormatOptionsDialog : public QDialog {
    Q_OBJECT
public:
    FormatOptionsDialog(shell::AppContext& ctx, QWidget* parent);

    void show_format_options();
    void change_row(int index);
    void defaults();
    QLabel* value_label(int index) const { return m_values[static_cast<std::size_t>(index)]; }
    QLabel* message_label() const { return m_message; }

private:
    shell::AppContext& m_ctx;
    std::vector<QLabel*> m_values;
    QLabel* m_message = nullptr;
    QTimer m_timer;   // hides the message
};

}   // namespace asmedit
