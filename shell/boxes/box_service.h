#pragma once

#include "platform/dialog_service.h"
#include "shell/boxes/popup_window.h"

#include <QPointer>

namespace shell {

struct AppContext;

// The DialogService of the running program: the program's own message and input
// boxes (never two at once), the pop-up notice and the platform file dialogs.
class WidgetDialogService : public platform::DialogService {
public:
    explicit WidgetDialogService(NumberSettings settings);
    ~WidgetDialogService() override;

    // The window that owns the refusal notice of the input box (the main window).
    void set_main_window(QWidget* w) { m_main = w; }
    // The boxes' theme, main font and scale; none gives the boxes their design look.
    void set_look(const AppContext* ctx)
    {
        m_look = ctx;
        m_popup->set_look(ctx);
    }

    platform::Answer message_box(const QString& text, platform::MsgStyle style) override;
    platform::Answer ask_keeping_by_default(const QString& text, platform::MsgStyle style) override;
    QString input_box(const QString& prompt, const QString& default_text) override;
    QString password_box(const QString& prompt) override;
    bool input_cancelled() const override { return m_cancelled; }
    bool busy() const override { return m_busy; }
    void popup(QWidget* owner, const QString& text) override;
    void popup_in_turn(QWidget* owner, const QString& text, platform::NoticeGroup group,
                       const platform::NoticeSeen& seen = {}) override;
    bool notices_pending(platform::NoticeGroup group) const override
    {
        return m_popup->pending(group);
    }
    platform::FileChoice open_file(const QString& title, const QString& folder,
                                   const QString& filter, int filter_index) override;
    platform::FileChoice save_file(const QString& title, const QString& folder,
                                   const QString& filter, int filter_index) override;
    bool choose_printer(QPrinter& printer) override;

    PopupWindow& popup_window() { return *m_popup; }

    // The window a file dialog belongs to, so that it stays on top when the dialog
    // closes: the active one; else the one the last box was asked from, while it is
    // shown; else the main window.
    QWidget* dialog_owner() const;

private:
    QString ask(const QString& prompt, const QString& default_text, bool secret);
    platform::Answer show_box(const QString& text, platform::MsgStyle style, bool enter_keeps);
    // A box was answered: the activation goes back to the window it was asked from.
    void answered();
    // A box opens: the window it is asked from is the active one, or, while none is
    // yet, the one the box before it was asked from.
    void note_asker();

    std::unique_ptr<PopupWindow> m_popup;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_asker;   // the window the last box was asked from
    const AppContext* m_look = nullptr;
    bool m_busy = false;
    bool m_cancelled = false;
};

}   // namespace shell
