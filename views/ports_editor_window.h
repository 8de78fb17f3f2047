#pragma once

#include "shell/windows/tool_window.h"
#include "views/memory_editor_model.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;

namespace shell {
struct AppContext;
class RunControl;
}   // namespace shell

namespace views {

class ByteGridWidget;
class GridHeaderWidget;

// The I/O ports editor (form 20): the 256 port values as a fixed hex grid, edited in
// place; a byte typed for an IN device's port becomes that device's value too.
class PortsEditorWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::ports_editor;

    PortsEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                      const shell::RunControl& run, QWidget* parent);

    // Takes a new snapshot of the port array and repaints from it.
    void ioprint();

    // Shows LED device n (1-4) in the devices window while it is open.
    std::function<void(int n)> refresh_device;

    ByteGridWidget* grid() const { return m_grid; }
    QCheckBox* on_top_box() const { return m_on_top; }
    const std::array<std::uint8_t, 256>& snapshot() const { return m_snapshot; }
    int entry_port() const { return m_place.address(); }

protected:
    void lay_out() override { adjustSize(); }
    void on_load() override;
    void on_unload() override;

private:
    void start_entry(EntryPlace place);
    void entered(const QString& text);

    const shell::RunControl& m_run;
    ByteGridWidget* m_grid;
    GridHeaderWidget* m_header;
    QCheckBox* m_on_top;
    QTimer m_timer;
    std::array<std::uint8_t, 256> m_snapshot{};
    EntryPlace m_place;
};

}   // namespace views
