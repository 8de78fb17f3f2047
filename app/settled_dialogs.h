/*
 * Decorates another DialogService. Each call that opens a message, question, input, password, file
 * or printer box first calls write_now on the settings store and then forwards unchanged. Queries,
 * popups and pending-notice checks forward with no write.
 */
#pragma once

#include "platform/dialog_service.h"
#include "platform/settings_store.h"

// The program's dialog service as the context hands it out: every modal question
// first puts the settings changed so far on disk, so no settings batch spans a box
// (a box processes events, and the program may end while it is open).
namespace app {

class SettledDialogs final : public platform::DialogService {
public:
    // Holds both by reference and owns neither, so the store and the wrapped service must outlive
    // it, as main's locals outlive the Program whose Parts holds this.
    SettledDialogs(const platform::SettingsStore& settings, platform::DialogService& dialogs)
        : m_settings(settings), m_dialogs(dialogs)
    {
    }

    platform::Answer message_box(const QString& text, platform::MsgStyle style) override
    {
        m_settings.write_now();
        return m_dialogs.message_box(text, style);
    }
    platform::Answer ask_keeping_by_default(const QString& text, platform::MsgStyle style) override
    {
        m_settings.write_now();
        return m_dialogs.ask_keeping_by_default(text, style);
    }
    QString input_box(const QString& prompt, const QString& default_text) override
    {
        m_settings.write_now();
        return m_dialogs.input_box(prompt, default_text);
    }
    QString password_box(const QString& prompt) override
    {
        m_settings.write_now();
        return m_dialogs.password_box(prompt);
    }
    // No box opens in these pass-throughs, so nothing is written first.
    bool input_cancelled() const override { return m_dialogs.input_cancelled(); }
    bool busy() const override { return m_dialogs.busy(); }
    void popup(QWidget* owner, const QString& text) override { m_dialogs.popup(owner, text); }
    void popup_in_turn(QWidget* owner, const QString& text, platform::NoticeGroup group,
                       const platform::NoticeSeen& seen = {}) override
    {
        m_dialogs.popup_in_turn(owner, text, group, seen);
    }
    bool notices_pending(platform::NoticeGroup group) const override
    {
        return m_dialogs.notices_pending(group);
    }
    // File and printer choosers are modal boxes too, so they get the same write before they open.
    platform::FileChoice open_file(const QString& title, const QString& folder,
                                   const QString& filter, int filter_index) override
    {
        m_settings.write_now();
        return m_dialogs.open_file(title, folder, filter, filter_index);
    }
    platform::FileChoice save_file(const QString& title, const QString& folder,
                                   const QString& filter, int filter_index) override
    {
        m_settings.write_now();
        return m_dialogs.save_file(title, folder, filter, filter_index);
    }
    bool choose_printer(QPrinter& printer) override
    {
        m_settings.write_now();
        return m_dialogs.choose_printer(printer);
    }

private:
    // A const reference is enough because write_now is callable on a const store.
    const platform::SettingsStore& m_settings;
    platform::DialogService& m_dialogs;
};

}   // namespace app
