#include "module_fixture.h"

#include "views/views_join.h"

namespace {

// setmem and setio from a module reach the editors that are open, inside the call.
TEST_F(ModuleFixture, SetmemAndSetioRedrawTheOpenEditors)
{
    options.opt_save_positions = false;
    views::ViewsJoin join(ctx, run, nullptr, windows, nullptr);
    views::MemoryEditorWindow& memory = join.memory_editor(shell::Form::memory_editor);
    views::PortsEditorWindow& ports = join.ports_editor();
    memory.open_window();
    ports.open_window();
    const int address = memory.snapshot().top_row * 16 + 0x21;
    server.setmem(address, 0xA5);
    server.setio(0x33, 0x5A);
    EXPECT_EQ(memory.snapshot().bytes[0x21], 0xA5);
    EXPECT_EQ(ports.snapshot()[0x33], 0x5A);
    // With "Refresh Memory Editor" off the views keep what they showed.
    options.opt_refresh_memory = false;
    server.setmem(address, 0x11);
    server.setio(0x33, 0x22);
    EXPECT_EQ(memory.snapshot().bytes[0x21], 0xA5);
    EXPECT_EQ(ports.snapshot()[0x33], 0x5A);
}

}   // namespace
