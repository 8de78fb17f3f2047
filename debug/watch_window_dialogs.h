#pragma once

#include "debug/watch_edits.h"
#include "shell/form.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace shell {
struct AppContext;
}   // namespace shell

namespace debug {

// "Add New Variable": a user variable of the loaded program, kept in watch.dat.
class AddVariableDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::add_variable;

    AddVariableDialog(shell::AppContext& ctx, WatchList& list, QWidget* parent);

    // The "Add" button: the checks, then the variable added and the dialog closed;
    // a refusal shows its message and leaves the dialog open.
    bool add_click();

    QLineEdit* name_box() const { return m_name; }
    QComboBox* type_box() const { return m_type; }
    QLineEdit* address_box() const { return m_address; }

    std::function<void()> added;   // the watch window redraws

protected:
    void done(int result) override;

private:
    shell::AppContext& m_ctx;
    WatchList& m_list;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLineEdit* m_address;
};

// "Change Variable Value": writes a new value into a variable's bytes. Not modal;
// it closes when another window takes the focus, but not for its own message box.
class ChangeValueDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::change_value;

    ChangeValueDialog(shell::AppContext& ctx, WatchList& list, QWidget* parent);

    // Fills the variable box from the list and shows the dialog.
    void open_dialog();
    bool change_click();

    QComboBox* variable_box() const { return m_variable; }
    QLineEdit* hex_box() const { return m_hex; }
    QLineEdit* dec_box() const { return m_dec; }

    std::function<void()> changed;   // the watch window redraws

protected:
    bool event(QEvent* e) override;
    void done(int result) override;

private:
    shell::AppContext& m_ctx;
    WatchList& m_list;
    QComboBox* m_variable;
    QLineEdit* m_hex;
    QLineEdit* m_dec;
    std::vector<QWidget*> m_captions;
    bool m_in_message = false;
};

}   // namespace debug
