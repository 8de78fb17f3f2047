/*
 * Drives the views joined to a program one instruction at a time and checks when the memory and
 * ports editors follow the machine. While the refresh option is on they follow after each step; at
 * the ultimate rate they follow once a frame and once more when the run stops. Turning the ASCII
 * column off lays an open editor out narrower. Unloading every window closes the memory editor and
 * the devices window and writes their set-up to the settings store.
 */
#include "views_test_rig.h"

#include "views/memory_editor_grid_widget.h"

#include <gtest/gtest.h>

using namespace views;

TEST(ViewsJoin, EditorsFollowEveryStepWhileTheOptionIsOn)
{
    Program p;
    MemoryEditorWindow& editor = p.join.memory_editor(shell::Form::memory_editor);
    PortsEditorWindow& ports = p.join.ports_editor();
    editor.open_window();
    ports.open_window();
    // HL points at address 5 and A holds 99H, so the store below writes 99H there.
    p.m.set_hl(0x0005);
    p.m.reg_a = 0x99;
    p.execute({0x77});   // LD (HL),A
    EXPECT_EQ(editor.snapshot().bytes[5], 0x99);
    // Each grid line has 6 characters before its bytes and gives every byte 3 characters, so byte
    // 5 starts at column 6 + 5 * 3 = 21.
    EXPECT_EQ(editor.grid()->lines()[0].mid(6 + 5 * 3, 2), QStringLiteral("99"));
    p.out(0x42, 0x24);
    EXPECT_EQ(ports.snapshot()[0x42], 0x24);
    // Off: the steps leave the editors alone; their own timers keep them current.
    p.options.opt_refresh_memory = false;
    // A becomes 9AH and is stored at address 5, and port 42H gets 25H, but with the option off
    // neither editor may show them yet.
    p.execute({0x3C});   // INC A
    p.execute({0x77});
    p.out(0x42, 0x25);
    EXPECT_EQ(editor.snapshot().bytes[5], 0x99);
    EXPECT_EQ(ports.snapshot()[0x42], 0x24);
}

TEST(ViewsJoin, AtUltimateEachFrameTakesTheSnapshot)
{
    Program p;
    MemoryEditorWindow& editor = p.join.memory_editor(shell::Form::memory_editor);
    editor.open_window();
    // loop: INC A / LD (0010H),A / JR loop
    const std::uint8_t program[] = {0x3C, 0x32, 0x10, 0x00, 0x18, 0xFA};
    // Placed at address 0; the JR offset FAH jumps back six bytes to the INC A.
    std::copy(std::begin(program), std::end(program), p.m.memory.begin());
    p.run.select_rate(shell::SimRate::ultimate);
    int before = -1, after = -1, memory = -1;
    // Once more than a thousand instructions have run, the hook reads the editor before and after
    // one frame's follow and then stops the run from inside it.
    p.pacer.then([&] { return p.m.instruction_count > 1000; },
                 [&] {
                     before = editor.snapshot().bytes[0x10];
                     p.join.follow_frame();
                     after = editor.snapshot().bytes[0x10];
                     memory = p.m.memory[0x10];
                     p.run.stop();
                 });
    p.run.start();
    EXPECT_EQ(before, 0);   // no step redrew it
    EXPECT_EQ(after, memory);
    EXPECT_NE(memory, 0);
    // The end of the run shows the state the run stopped in.
    EXPECT_EQ(editor.snapshot().bytes[0x10], p.m.memory[0x10]);
}

TEST(ViewsJoin, ShowAsciiLaysTheOpenEditorsOutAgain)
{
    Program p;
    MemoryEditorWindow& editor = p.join.memory_editor(shell::Form::memory_editor_2);
    editor.open_window();
    const int wide = editor.width();
    p.options.opt_show_ascii = false;
    // The test calls the hook itself, so it must have been installed by the views.
    ASSERT_TRUE(p.ctx.services.show_ascii_changed);
    p.ctx.services.show_ascii_changed();
    EXPECT_LT(editor.width(), wide);
    // With no ASCII column a line is 6 characters plus 3 for each of 16 bytes, 54 in all.
    EXPECT_EQ(editor.grid()->lines()[0].size(), 6 + 16 * 3);
}

TEST(ViewsJoin, TheProgramsEndClosesTheOpenWindowsAndKeepsTheirSetUp)
{
    ViewsRig r;
    QWidget main;
    shell::WindowRegistry& windows = r.windows;
    ViewsJoin& join = install(r.ctx, r.run, windows, &main, nullptr);
    join.memory_editor(shell::Form::memory_editor_3).open_window();
    join.devices().open_window();
    EXPECT_EQ(windows.window(shell::Form::memory_editor_3),
              &join.memory_editor(shell::Form::memory_editor_3));
    // Device 2 gets port 44H; the unload must store it as 68, its decimal, and leave its one-shot
    // at -1.
    r.ctx.port_devices.devices[1] = {true, true, 0x44, 0, 0x12};
    windows.unload_all_windows();
    EXPECT_FALSE(r.ctx.window_open[shell::Form::memory_editor_3]);
    EXPECT_FALSE(r.ctx.window_open[DevicesWindow::form_number]);
    EXPECT_FALSE(join.devices().isVisible());
    EXPECT_EQ(r.store.get_setting("Device 2 Port Number", ""), "68");
    EXPECT_EQ(r.ctx.port_devices.devices[1].oneshot, -1);
}
