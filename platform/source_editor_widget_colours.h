#pragma once

#include "platform/source_editor_settings.h"

#include <QColor>
#include <QFont>
#include <Qt>

// The colours and the font of an editor pane, and the codes of its mouse events, the
// same for the source panes and the listing pane.
namespace platform {

// A stored colour: red + 256 x green + 65536 x blue.
QColor settings_colour(int setting);
// `a` laid over `b` at `t` (0 to 1).
QColor blend(const QColor& a, const QColor& b, double t);
// The colour of text of each style of the source tokens (AsmStyle), as the settings
// give them: numbers have no setting, nor strings and assembler lines in the assembler
// panes.
QColor style_colour(const EditorPaneSettings& s, int style);
// The background of an error line.
QColor error_line_colour(const EditorPaneSettings& s);
// The settings' font, named as the face actually found (a missing face named as
// asked would become a proportional one).
QFont pane_font(const EditorPaneSettings& s);

// The marks' colours.
inline const QColor current_instruction_colour(255, 255, 150);
inline const QColor next_instruction_colour(0, 160, 0);
inline const QColor hit_line_colour(255, 200, 120);

// The codes the panes' mouse events carry: buttons 1 left, 2 right, 4 middle; keys 1
// Shift, 2 Ctrl, 4 Alt.
int button_code(Qt::MouseButtons b);
int shift_code(Qt::KeyboardModifiers m);

}   // namespace platform
