#pragma once

#include "shell/form.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QPushButton;

namespace platform {
class SettingsStore;
}   // namespace platform
namespace shell {
struct AppContext;
}   // namespace shell

namespace views {

// The ASCII keyboard (form 18): picks one character code by a click on its key.
class AsciiKeyboardDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::ascii_keyboard;

    AsciiKeyboardDialog(const platform::SettingsStore& store, int preset, QWidget* parent);

    // The code of the key clicked, or the preset when the keyboard was cancelled.
    int result_code() const { return m_code; }
    QPushButton* key(const QString& caption) const;
    QCheckBox* small_letters_box() const { return m_small; }
    const std::vector<QPushButton*>& keys() const { return m_keys; }

    // Shows the keyboard modally and returns its result.
    static int pick(const shell::AppContext& ctx, int preset, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void small_letters_clicked(bool checked);

    const platform::SettingsStore& m_store;
    int m_code;
    std::vector<QPushButton*> m_keys;
    std::vector<QPushButton*> m_letters;   // Q W E ... M, as the key captions run
    QCheckBox* m_small;
};

}   // namespace views
