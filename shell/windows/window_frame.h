#pragma once

#include "shell/form.h"

#include <functional>
#include <optional>

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

// Keeps a window above all others, or takes it out of that band, without moving it.
void set_topmost(QWidget* w);
void clear_topmost(QWidget* w);

// Puts the window's outer frame where `frame_place` says for the frame's outer
// size, again once a window manager has framed the window. A place on no screen
// becomes the middle of the window's screen: no window opens out of reach. With
// `outer`, the outer frame takes that size first.
void place_frame(QWidget* w, const std::function<QPoint(QSize)>& frame_place,
                 std::optional<QSize> outer = std::nullopt);

// True while a place given before `w` was framed waits to be set again for the
// frame: the window may still move.
bool place_pending(const QWidget* w);

// Where something of `size` stands centred in `area`: the one centring formula.
QPoint centred(const QRect& area, QSize size);

// Centres the window's frame on its screen; no setting is read or written.
void centre_window(QWidget* w);

// Restores a window's place from its settings when `save_positions` is on, else
// centres it on the screen; saves the normal-state place.
void restore_window_place(QWidget* w, const platform::SettingsStore& store, Form form,
                          bool save_positions);
void save_window_place(const QWidget* w, const platform::SettingsStore& store, Form form);

// What a window keeps of its size, in "Window<n> Width" and "Window<n> Height" (twips).
enum class KeptSize {
    none,
    width,    // the client area's width
    client,   // the client area
    frame,    // the outer frame
};

// Where a tool window opens: its kept size and its place from the settings while
// "Save Positions" is on, else its place centred on the screen.
void restore_window_frame(QWidget* w, const platform::SettingsStore& store, Form form,
                          bool save_positions, KeptSize size);
// The normal-state place and the kept size.
void save_window_frame(const QWidget* w, const platform::SettingsStore& store, Form form,
                       KeptSize size);

}   // namespace shell
