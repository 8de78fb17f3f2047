#pragma once

#include "basicedit/source_explorer_scan.h"

#include <QObject>
#include <array>

class QAction;
class QMenu;
class QTableWidget;

namespace shell {
struct AppContext;
}   // namespace shell

namespace basicedit {

class BasicCompilerWindow;

// The source explorer pane of the BASIC compiler window, which owns it: fills the
// grid from the scan of the editor's text and its included files, switches tabs and
// sorting, finds a definition, inserts an entry's name, shows the pane and changes
// its width and font size.
class SourceExplorerPane : public QObject {
    Q_OBJECT
public:
    SourceExplorerPane(BasicCompilerWindow& w, shell::AppContext& ctx);

    // A new scan of the editor's text, then the chosen list shown.
    void rescan();
    void refresh();
    void show_rows();
    void choose_tab(int k);   // 1-5

    void definition();
    void insert_keyword();
    void set_sorted(bool sorted);
    void change_width();
    void change_font_size();
    void toggle_visible();
    // The pop-up at a grid row (the right button); none on the header or an empty row.
    void popup_at(int row, const QPoint& global);

    const ExplorerLists& lists() const { return m_lists; }
    ExplorerTab tab() const { return m_tab; }
    QMenu* popup_menu() const { return m_menu; }
    QAction* popup_action(const QString& name) const;

signals:
    void rescanned();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString current_entry() const;
    void prompt_number(const QString& prompt, const char* key, int current, int low, int high,
                       const QString& refusal);

    BasicCompilerWindow& m_w;
    shell::AppContext& m_ctx;
    QTableWidget* m_grid;
    QMenu* m_menu;
    ExplorerLists m_lists;
    ExplorerShown m_shown;
    ExplorerTab m_tab = ExplorerTab::variables;
};

}   // namespace basicedit
