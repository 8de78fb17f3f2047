#pragma once

#include "shell/form.h"

#include <functional>

#include <QPoint>
#include <QSize>

class QWidget;

namespace platform { class SettingsStore; }

namespace shell {

// Keeps a window above all others, or takes it out of that band, without moving it.
void set_topmost(QWidget* w);
void clear_topmost(QWidget* w);

// Puts the window's outer frame where `frame_place` says for the frame's outer
// size, again once a window manager has framed the window. A place on no screen
// becomes the middle of the window's screen: no window opens out of reach.
void place_frame(QWidget* w, const std::function<QPoint(QSize)>& frame_place);

// Restores a window's place from its settings when `save_positions` is on, else
// centres it on the screen; saves the normal-state place.
void restore_window_place(QWidget* w, const platform::SettingsStore& store, Form form,
                          bool save_positions);
void save_window_place(const QWidget* w, const platform::SettingsStore& store, Form form);
// Centres the window's outer frame on its screen.
void centre_frame(QWidget* w);

}  // namespace shell
