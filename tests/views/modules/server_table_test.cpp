/*
 * Tests the host dispatch table that late-bound modules call. Names resolve to dispatch ids, and
 * invoke runs a method on the fixture's machine with an int32 argument array, a number result and
 * a text buffer. The tests cover the register and counter getters, texts cut to the buffer, range
 * guards on memory and ports, port values taken from LED devices, redraws after writes, and NMI,
 * INT and reset requests that act only while the run state enables them.
 */
#include "module_fixture.h"

#include "core/machine.h"

#include <QCoreApplication>
#include <vector>

namespace {

using views::server_dispid;

// Calls a method by name through the host table, as a late-bound module does.
struct Reply {
    int status;
    int32_t number;
    std::string text;
};

struct ServerTable : ModuleFixture {
    Reply call(const char* name, std::vector<int32_t> args = {})
    {
        // The number starts at -99 and the buffer at "unchanged", so a call that writes neither
        // shows it in the result.
        Reply r{0, -99, {}};
        char buf[64] = "unchanged";
        // The name is resolved first, so an unknown name reaches invoke as id -1.
        r.status = table.invoke(table.host, table.get_id(table.host, name), args.data(),
                                static_cast<int32_t>(args.size()), &r.number, buf, sizeof buf);
        r.text = buf;
        return r;
    }
    int32_t number(const char* name, std::vector<int32_t> args = {})
    {
        const Reply r = call(name, std::move(args));
        // The method name goes into the failure message, so a failing case can be told apart
        // inside loops.
        EXPECT_EQ(r.status, CORVANTIS_OK) << name;
        return r.number;
    }
};

TEST_F(ServerTable, NamesHaveTheirDispatchIdsInTableOrder)
{
    struct Case {
        const char* name;
        int id;
    };
    // Ids start at 0x60030000 and rise in table order. Lookup ignores case (GetMem) but needs the
    // whole name (getmemx), and an empty or null name gives -1.
    for (const Case c :
         {Case{"getmem", 0x60030000}, Case{"setio", 0x60030003}, Case{"z80reset", 0x60030006},
          Case{"getinst", 0x60030008}, Case{"getclockcycles", 0x6003000A}, Case{"getf", 0x6003000C},
          Case{"getr", 0x60030018}, Case{"geta1", 0x60030019}, Case{"getl1", 0x60030020},
          Case{"GetMem", 0x60030000}, Case{"getmemx", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.get_id(table.host, c.name), c.id);
    }
    EXPECT_EQ(table.get_id(table.host, nullptr), -1);
}

TEST_F(ServerTable, GettersReadTheMachineThroughDispatch)
{
    m.reg_a = 0x01;
    // These flags are expected to read 0xC1 through getf, and y, x and h on the alternate set are
    // expected to read 0x38 through getf1.
    m.f = core::flag::s | core::flag::z | core::flag::c;
    m.reg_b = 0x02;
    m.reg_c = 0x03;
    m.reg_d = 0x04;
    m.reg_e = 0x05;
    m.reg_h = 0x06;
    m.reg_l = 0x07;
    m.reg_ix = 0x1234;
    m.reg_iy = 0xFEDC;
    m.reg_sp = 0x8001;
    m.reg_pc = 0x4321;
    m.reg_i = 0x0A;
    m.reg_r = 0x7F;
    m.alt_a = 0x11;
    m.alt_f = core::flag::y | core::flag::x | core::flag::h;
    m.alt_b = 0x12;
    m.alt_c = 0x13;
    m.alt_d = 0x14;
    m.alt_e = 0x15;
    m.alt_h = 0x16;
    m.alt_l = 0x17;
    m.clock_cycles = 1234567;
    struct Case {
        const char* name;
        int32_t value;
    };
    const Case cases[] = {{"geta", 0x01},
                          {"getf", 0xC1},
                          {"getb", 0x02},
                          {"getc", 0x03},
                          {"getd", 0x04},
                          {"gete", 0x05},
                          {"geth", 0x06},
                          {"getl", 0x07},
                          {"getix", 0x1234},
                          {"getiy", 0xFEDC},
                          {"getsp", 0x8001},
                          {"getpc", 0x4321},
                          {"geti", 0x0A},
                          {"getr", 0x7F},
                          {"geta1", 0x11},
                          {"getf1", 0x38},
                          {"getb1", 0x12},
                          {"getc1", 0x13},
                          {"getd1", 0x14},
                          {"gete1", 0x15},
                          {"geth1", 0x16},
                          {"getl1", 0x17},
                          {"getclockcycles", 1234567},
                          {"gethalt", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(number(c.name), c.value);
    }
    m.halted = true;
    EXPECT_EQ(number("gethalt"), 1);
    // Past a Long: the low 32 bits, so that a difference of two answers stays right.
    struct Count {
        std::int64_t cycles;
        int32_t answer;
    };
    // Cycle counts are cut to their low 32 bits read as signed: 0x80000000 gives INT32_MIN,
    // 0xFFFFFFFF gives -1, and 2^40+5 gives 5.
    for (const Count c : {Count{0x7FFFFFFF, 2147483647}, Count{0x80000000, INT32_MIN},
                          Count{0xFFFFFFFF, -1}, Count{(std::int64_t{1} << 40) + 5, 5}}) {
        m.clock_cycles = c.cycles;
        EXPECT_EQ(number("getclockcycles"), c.answer) << c.cycles;
    }
    m.clock_cycles = 0x7FFFFFF0;
    const int32_t before = number("getclockcycles");
    m.clock_cycles += 100;
    // Starting at 0x7FFFFFF0 and adding 100 crosses 0x7FFFFFFF, so the second answer is negative.
    // Unsigned 32-bit subtraction still gives exactly 100.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(number("getclockcycles"))
                                   - static_cast<uint32_t>(before)),
              100);
}

TEST_F(ServerTable, TextsComeBackWholeOrCutToTheBuffer)
{
    struct Case {
        float mhz;
        const char* text;
    };
    // getcrystal writes the clock rate as text and returns its length as the number. So 4 MHz
    // reads "4.0" with length 3, and 3.579545 keeps all six decimals.
    for (const Case c : {Case{4.0f, "4.0"}, Case{0.5f, "0.5"}, Case{3.579545f, "3.579545"}}) {
        m.clock_mhz = c.mhz;
        const Reply r = call("getcrystal");
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.number, static_cast<int32_t>(std::strlen(c.text)));
    }
    // One step runs the load, so getinst has a last instruction to report.
    load({0x3E, 0x05});   // LD A,05H
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    run.step();
    EXPECT_EQ(call("getinst").text, "LD A,05H");
    char small[4];
    // With a 4-byte buffer the text is cut to three characters plus the terminator. The return
    // value is still the full length, 8, of "LD A,05H".
    EXPECT_EQ(table.getinst(table.host, small, sizeof small), 8);   // the whole length
    EXPECT_STREQ(small, "LD ");
}

TEST_F(ServerTable, MemoryAndPortAccessIsGuardedByRange)
{
    m.memory[0xFFFF] = 0xAB;
    m.memory[0] = 0x11;
    EXPECT_EQ(number("getmem", {65535}), 0xAB);
    // Addresses outside 0..65535, including INT32_MIN, read as -1 and are not wrapped.
    for (int32_t bad : {65536, -1, INT32_MIN}) EXPECT_EQ(number("getmem", {bad}), -1);
    struct Write {
        int32_t address, vl;
    };
    // Out-of-range addresses or values still answer OK but write nothing, which the two untouched
    // bytes below confirm.
    for (const Write w : {Write{0, 256}, Write{0, -1}, Write{65536, 1}, Write{-1, 1}}) {
        EXPECT_EQ(call("setmem", {w.address, w.vl}).status, CORVANTIS_OK);
    }
    EXPECT_EQ(m.memory[0], 0x11);
    EXPECT_EQ(m.memory[0xFFFF], 0xAB);
    number("setmem", {0x1234, 0x56});
    EXPECT_EQ(m.memory[0x1234], 0x56);
    // Ports and values must both lie in 0..255. Out-of-range setio calls leave every port at zero.
    for (int32_t bad : {256, -1}) EXPECT_EQ(number("getio", {bad}), -1);
    number("setio", {256, 1});
    number("setio", {1, 256});
    EXPECT_EQ(m.io_ports, decltype(m.io_ports){});
    // Wrong argument counts and unknown ids answer an error and change nothing.
    EXPECT_EQ(call("setmem", {0x1234}).status, CORVANTIS_BAD_ARGUMENTS);
    EXPECT_EQ(call("geta", {1}).status, CORVANTIS_BAD_ARGUMENTS);
    char buf[4];
    int32_t r = 0;
    // An id with no table entry is refused by invoke itself, without going through get_id.
    EXPECT_EQ(table.invoke(table.host, 0x60030021, nullptr, 0, &r, buf, 4),
              CORVANTIS_UNKNOWN_METHOD);
}

TEST_F(ServerTable, PortsFollowTheLedDevices)
{
    auto& d = ctx.port_devices.devices;
    // Devices 0 and 2 are OUT devices on port 10h. getio returns the value of the higher-numbered
    // one, and once device 2 turns to input it returns device 0's value.
    d[0] = {true, false, 0x10, 0x11};
    d[2] = {true, false, 0x10, 0x33};
    EXPECT_EQ(number("getio", {16}), 0x33);   // the highest OUT device wins
    d[2].input = true;
    EXPECT_EQ(number("getio", {16}), 0x11);
    // setio: the port and every IN device on it take the value, OUT devices keep theirs.
    d[1] = {true, true, 0x10, 0x00};
    number("setio", {16, 0x55});
    EXPECT_EQ(m.io_ports[0x10], 0x55);
    EXPECT_EQ(d[1].value, 0x55);
    EXPECT_EQ(d[2].value, 0x55);
    EXPECT_EQ(d[0].value, 0x11);
}

// Records the redraws that setmem and setio ask of the views and devices.
struct Redraws : shell::StepCalls, shell::PortCalls {
    std::vector<std::string> seen;
    // The form is recorded as its number, which is why the test expects memory_editor_2 and
    // memory_editor_3 as mem3 and mem4.
    void memorijaprint(shell::Form form) override
    {
        seen.push_back("mem" + std::to_string(static_cast<int>(form)));
    }
    void ioprint() override { seen.push_back("ports"); }
    void refresh_device(int n) override { seen.push_back("device" + std::to_string(n)); }
};

TEST_F(ServerTable, WritesRedrawTheOpenEditorsWhileRefreshIsOn)
{
    Redraws r;
    ctx.services.steps.views = &r;
    ctx.services.ports.devices = &r;
    ctx.services.ports.ports_editor = &r;
    // Device 3 is an IN device on port 7, so setio on port 7 updates it and asks for its redraw.
    ctx.port_devices.devices[3] = {true, true, 7, 0};
    ctx.window_open[shell::Form::memory_editor_2] = ctx.window_open[shell::Form::memory_editor_3] =
        ctx.window_open[shell::Form::devices] = ctx.window_open[shell::Form::ports_editor] = true;
    number("setmem", {1, 2});
    number("setio", {7, 9});
    // The order follows the calls: both open memory editors redraw for setmem, then the device and
    // the ports editor redraw for setio.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"mem3", "mem4", "device4", "ports"}));
    r.seen.clear();
    options.opt_refresh_memory = false;   // devices still redraw, the editors do not
    number("setmem", {1, 3});
    number("setio", {7, 8});
    EXPECT_EQ(r.seen, std::vector<std::string>{"device4"});
}

TEST_F(ServerTable, NmiIntAndResetActOnlyWhileTheirButtonIsEnabled)
{
    load({0xF3, 0x00, 0x00, 0x00});   // DI; NOP ...
    // Before the first Start every button is disabled.
    number("z80nmi");
    number("z80int");
    number("z80reset");
    // Nothing ran, so PC stays 0 and no last instruction text is recorded.
    EXPECT_EQ(m.reg_pc, 0);
    EXPECT_EQ(m.last.kind, core::TextKind::empty);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    run.step();   // DI: INT stays disabled
    number("z80int");
    EXPECT_EQ(m.reg_pc, 1);
    number("z80nmi");   // at Step By Step between steps: served at once
    EXPECT_EQ(m.reg_pc, 0x66);
    // getinst answers with the length of the last instruction text, which is three after the
    // served NMI.
    EXPECT_EQ(number("getinst"), 3);
    const std::uint16_t sp = m.reg_sp;
    number("z80nmi");   // disabled once served
    // SP is unchanged, so the second NMI pushed no return address.
    EXPECT_EQ(m.reg_sp, sp);
    number("z80reset");   // served from the message loop
    // The reset is only queued by the call, and processing the events runs it.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.reg_pc, 0);
    EXPECT_EQ(call("getinst").text, "RESET");
    // After Stop the test still expects PC 0 and the RESET text, so the NMI that follows did not
    // jump to 66h.
    run.stop();
    number("z80reset");
    number("z80nmi");
    QCoreApplication::processEvents();
    EXPECT_EQ(m.reg_pc, 0);
    EXPECT_EQ(call("getinst").text, "RESET");
}

}   // namespace
