#pragma once

#include "editor/help_panel_list.h"

#include <QFrame>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;

namespace editor {

// The help panel's box: ten line labels and the scroll labels "<" and ">", showing
// the window of its list that the list's first entry and line count choose. The
// owner decides what the entries are, where the box stands and what a click does.
class HelpPanelWidget : public QFrame {
public:
    explicit HelpPanelWidget(QWidget* parent);

    HelpPanelList& list() { return m_list; }
    const HelpPanelList& list() const { return m_list; }

    // Shows `lines` lines from the first entry, measured for the widest entry, in
    // these colours (0xRRGGBB) and with this tooltip on every line.
    void show_lines(int lines, std::uint32_t text, std::uint32_t back, const QString& tip);
    // Writes the visible entries into the lines and shows the scroll labels.
    void fill();
    // Sizes the box for its lines and puts its top left corner at x, y.
    void place(int x, int y);
    int lines_width() const { return m_width; }
    int box_height() const;

    QLabel* line(int i) const { return m_lines[static_cast<std::size_t>(i)]; }
    QLabel* up() const { return m_up; }
    QLabel* down() const { return m_down; }

    std::function<void(int line)> clicked;
    std::function<void(int rotation)> wheel;   // negative: towards the user
    std::function<void()> hovered;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    HelpPanelList m_list;
    std::array<QLabel*, 10> m_lines{};
    QLabel* m_up = nullptr;
    QLabel* m_down = nullptr;
    int m_width = 85;
    int m_line_height = 12;   // the design's 12 pixels, or the font's height when taller
};

}   // namespace editor
