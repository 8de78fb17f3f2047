#pragma once

#include "views/memory_editor_model.h"

#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace views {

// The grid font: "Lucida Console" 9 point where it exists, else the fixed-pitch
// face the system has.
QFont grid_font();
// Cell sizes from the font's metrics: the address field, three characters, one line.
GridGeometry grid_geometry(const QFont& font);
// Bytes of a grid text as shown: Latin-1, a byte with no printable glyph as the
// middle dot (the hex part is plain ASCII).
QString shown_text(const std::string& bytes);
// One frame of the primary screen, in milliseconds.
int frame_ms();

// The column header " 0  1  2 ... F" above the byte cells.
class GridHeaderWidget : public QWidget {
public:
    explicit GridHeaderWidget(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    GridGeometry m_geometry;
};

// 16 lines of a byte grid painted from the text last set, the stack-pointer
// marker over one hex cell, and the two-character entry box. Paints at most once a
// frame unless told to paint now.
class ByteGridWidget : public QWidget {
    Q_OBJECT
public:
    explicit ByteGridWidget(QWidget* parent, int text_columns);

    const GridGeometry& geometry_cells() const { return m_geometry; }
    void set_text_columns(int columns);
    // Fills the lines and the marker from the owner's snapshot; called only when a
    // paint (or a reader) needs them, so a redraw asked for many times between two
    // paints formats its text once.
    std::function<void(ByteGridWidget&)> fill;
    // The snapshot changed: `now` paints at the next event, else within a frame.
    void invalidate(bool now);
    void set_lines(const std::string& text);
    void set_marker(std::optional<Cell> cell, const QString& text);
    const QStringList& lines() const;
    std::optional<Cell> marker() const;

    QLineEdit* entry_box() const { return m_entry; }
    // Places the box over a hex cell, emptied, shown and focused.
    void show_entry(Cell cell);
    void hide_entry();
    bool entering() const { return m_entry->isVisible(); }

    QSize sizeHint() const override;

signals:
    void released(QPoint pos);
    void entered(const QString& text);
    void moved(views::NavKey key);

protected:
    // The stack-pointer marker is painted in the Highlight colours of the palette.
    void paintEvent(QPaintEvent* e) override;
    // A scaled font sizes the cells anew.
    void changeEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_if_stale() const;

    GridGeometry m_geometry;
    mutable bool m_stale = false;
    int m_text_columns;
    int m_char_width = 0;
    mutable QStringList m_lines;
    mutable std::optional<Cell> m_marker;
    mutable QString m_marker_text;
    QLineEdit* m_entry;
    std::optional<Cell> m_entry_cell;
    QTimer m_frame;
};

}   // namespace views
