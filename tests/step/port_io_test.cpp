/*
 * Tests PortIo, which serves the emulated machine's port reads and writes. A module answer comes
 * first, a device's one-shot value ends the search, and both the terminal queue and the prompt
 * override a steady device value; with nothing attached, the port array's own byte is returned.
 * Each read result is also stored in the port array, and a write reaches the port array, every OUT
 * device and the output terminal on that port, and the modules. FakePortCalls implements PortCalls
 * by recording each call and answering with values the test sets. Rig builds a machine whose last
 * instruction is IN A,(10H) at 0005h, so the prompt text and the io.txt lines have a known PC and
 * instruction text.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/execute.h"
#include "shell/options.h"
#include "shell/run/io_log.h"
#include "shell/run/port_io.h"

using namespace shell;

namespace {

class FakePortCalls : public PortCalls {
public:
    std::vector<std::string> calls;
    std::array<int, 6> module_answer{-2, -2, -2, -2, -2, -2};   // -2: slot empty
    int module_port_write = -1;   // a module that writes into its port argument
    int prompt_answer = 0;

    // A slot counts as present unless its answer is -2.
    bool module_present(int slot) override { return module_answer[slot] != -2; }
    void readio(int slot, int& port, int& data) override
    {
        calls.push_back("readio " + std::to_string(slot) + " " + std::to_string(port) + " "
                        + std::to_string(data));
        // An answer of -1 leaves data untouched so the search goes on; any other answer is written
        // back as the data, even one above 255.
        if (module_answer[slot] != -1) data = module_answer[slot];
        if (module_port_write >= 0) port = module_port_write;
    }
    void writeio(int slot, int& port, int& value) override
    {
        calls.push_back("writeio " + std::to_string(slot) + " " + std::to_string(port) + " "
                        + std::to_string(value));
        // Both referenced arguments are overwritten, so the test can see whether the next slot is
        // handed the same variables.
        value = 999;
        port = 999;
    }
    void refresh_oneshot() override { calls.push_back("refresh_oneshot"); }
    void refresh_device(int n) override { calls.push_back("refresh" + std::to_string(n)); }
    void refresh_output_terminal() override { calls.push_back("refresh5"); }
    void refresh_input_queue() override { calls.push_back("refresh6"); }
    void ioprint() override { calls.push_back("ioprint"); }
    int in_prompt(const std::string& l1, const std::string& l2) override
    {
        calls.push_back("prompt " + l1 + " | " + l2);
        return prompt_answer;
    }
    // A fixed stamp lets the io.txt lines be compared byte for byte.
    std::string log_stamp() override { return "12/31/26 23:59:58"; }
};

struct Rig {
    QTemporaryDir dir;
    std::unique_ptr<core::Machine> m = std::make_unique<core::Machine>();
    Options options;
    WindowOpen window_open;
    PortDevices devices;
    FakePortCalls calls;
    bool io_log_written = false;
    // Declared last, so every member io takes by reference is already constructed.
    PortIo io{*m, options, window_open, devices, calls, dir.filePath("io.txt"), io_log_written};

    Rig()
    {
        // Prompt and logging start off, so each test turns on only what it checks.
        options.opt_prompt_in = false;
        options.opt_log_io = false;
        // Port 10H holds 11H, the value a read returns when nothing else answers.
        m->io_ports[0x10] = 0x11;
        // IN A,(10H) at 0005h: the text and PC the prompt and the log show.
        m->memory[5] = 0xDB;
        m->memory[6] = 0x10;
        m->reg_pc = 5;
        m->last.address = 5;
        m->last.kind = core::TextKind::decoded;
        m->last.bytes = {0xDB, 0x10, 0, 0};
    }
    QByteArray io_txt()
    {
        QFile f(dir.filePath("io.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

LedDevice in_device(int port, int value, int oneshot = -1)
{
    // A device that is on and set to IN for port, with its steady value; a oneshot of -1 means no
    // one-shot value.
    return LedDevice{true, true, port, value, oneshot};
}

}   // namespace

TEST(PortIo, ReadAsksItsSourcesInOrder)
{
    struct Case {
        const char* name;
        int module;   // -2 none, -1 lets the search go on
        std::array<LedDevice, 4> devices;
        std::string queue;
        bool prompt;
        int expected;
    };
    const LedDevice off{};
    // The masked case works as 1A5h & FFh = A5h; the prompt case expects 3Fh because every case
    // sets prompt_answer to 3Fh.
    const Case cases[] = {
        {"nothing attached: the port array", -2, {off, off, off, off}, "", false, 0x11},
        {"module answer 0 wins", 0, {in_device(0x10, 1, 2), off, off, off}, "x", true, 0x00},
        {"module above 255 is masked", 0x1A5, {off, off, off, off}, "", false, 0xA5},
        {"module -1 goes on", -1, {in_device(0x10, 0x21), off, off, off}, "", false, 0x21},
        {"last steady device wins",
         -2,
         {in_device(0x10, 0x21), off, in_device(0x10, 0x23), off},
         "",
         false,
         0x23},
        {"one-shot ends the search",
         -2,
         {off, off, in_device(0x10, 0x23, 0x77), in_device(0x10, 0x24)},
         "q",
         true,
         0x77},
        {"other port, OUT and off devices ignored",
         -2,
         {in_device(0x11, 1), LedDevice{true, false, 0x10, 2, 3},
          LedDevice{false, true, 0x10, 4, 5}, off},
         "",
         false,
         0x11},
        {"terminal byte over steady device",
         -2,
         {in_device(0x10, 0x21), off, off, off},
         "AB",
         true,
         'A'},
        {"prompt over steady device", -2, {in_device(0x10, 0x21), off, off, off}, "", true, 0x3F},
    };
    // A fresh Rig per case; the module answer sits in slot 3 and the input terminal listens on
    // 10H, so each case changes only what its name says.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        r.calls.module_answer[3] = k.module;
        r.devices.devices = k.devices;
        r.devices.interm_on = true;
        r.devices.interm_port = 0x10;
        r.devices.interm_queue = k.queue;
        r.devices.interm_kinds = std::string(k.queue.size(), 's');
        r.options.opt_prompt_in = k.prompt;
        r.calls.prompt_answer = 0x3F;
        EXPECT_EQ(r.io.io_read(0x10), k.expected);
        // The value the read returns is also kept in the port array.
        EXPECT_EQ(r.m->io_ports[0x10], k.expected);
    }
}

// The one-shot value is read once and reset to -1, with refresh_oneshot because the devices window
// is open. Next the queued 'Z' is taken, emptying both the queue and its kinds string with
// refresh6, and only then does the steady 21h come through.
TEST(PortIo, OneShotAndQueueAreUsedOnce)
{
    Rig r;
    r.window_open[Form::devices] = true;
    r.devices.devices[1] = in_device(0x10, 0x21, 0x55);
    r.devices.interm_on = true;
    r.devices.interm_port = 0x10;
    r.devices.interm_queue = "Z";
    r.devices.interm_kinds = "s";
    EXPECT_EQ(r.io.io_read(0x10), 0x55);
    EXPECT_EQ(r.devices.devices[1].oneshot, -1);
    EXPECT_EQ(r.io.io_read(0x10), 'Z');
    EXPECT_EQ(r.devices.interm_queue, "");
    EXPECT_EQ(r.devices.interm_kinds, "");
    EXPECT_EQ(r.io.io_read(0x10), 0x21);   // the empty queue falls through
    EXPECT_EQ(r.calls.calls, (std::vector<std::string>{"refresh_oneshot", "refresh6"}));
}

TEST(PortIo, PromptShowsTheInstructionAndThePort)
{
    Rig r;
    r.options.opt_prompt_in = true;
    EXPECT_EQ(r.io.io_read(0x10), 0);   // closed without an entry
    EXPECT_EQ(r.m->io_ports[0x10], 0);
    // The prompt's first line is the PC and instruction text from the Rig; its second line names
    // the port and the accepted range.
    EXPECT_EQ(r.calls.calls,
              std::vector<std::string>{"prompt 0005H: IN A,(10H) | Enter data received on port 10H "
                                       "[00-FF]."});
}

// Slots 1 and 4 answer -1, so the read falls through to the port array's 66h. Each readio is
// handed port 254 and data -1, so slot 1 writing 1234h into its port argument does not change what
// slot 4 gets.
TEST(PortIo, ModulesGetACopyOfThePort)
{
    Rig r;
    r.calls.module_answer[1] = -1;
    r.calls.module_answer[4] = -1;
    r.calls.module_port_write = 0x1234;
    r.m->io_ports[0xFE] = 0x66;
    EXPECT_EQ(r.io.io_read(0xFE), 0x66);
    r.io.io_write(0xFE, 0x12);
    // writeio's pair of variables goes from slot to slot; the port array keeps the byte.
    EXPECT_EQ(r.calls.calls, (std::vector<std::string>{"readio 1 254 -1", "readio 4 254 -1",
                                                       "writeio 1 254 18", "writeio 4 999 999"}));
    EXPECT_EQ(r.m->io_ports[0xFE], 0x12);
}

// The OUT devices on 10H take the byte, while the IN device and the device on 11H keep theirs.
// Refreshes go to devices 1 and 3 (counted from 1) and to the output terminal, then ioprint runs
// for the open ports editor.
TEST(PortIo, WriteReachesEveryOutputOnThePort)
{
    Rig r;
    r.options.opt_refresh_memory = true;
    r.window_open[Form::devices] = true;
    r.window_open[Form::ports_editor] = true;
    r.devices.devices = {LedDevice{true, false, 0x10, 0, -1}, in_device(0x10, 0x21),
                         LedDevice{true, false, 0x10, 0, -1}, LedDevice{true, false, 0x11, 0, -1}};
    r.devices.outterm_on = true;
    r.devices.outterm_port = 0x10;
    r.io.io_write(0x10, 'h');
    EXPECT_EQ(r.devices.devices[0].value, 'h');
    EXPECT_EQ(r.devices.devices[1].value, 0x21);
    EXPECT_EQ(r.devices.devices[2].value, 'h');
    EXPECT_EQ(r.devices.devices[3].value, 0);
    EXPECT_EQ(r.devices.outterm_text.text(), "h");
    EXPECT_EQ(r.m->io_ports[0x10], 'h');
    EXPECT_EQ(r.calls.calls,
              (std::vector<std::string>{"refresh1", "refresh3", "refresh5", "ioprint"}));
}

TEST(PortIo, LogLinesHaveTheirFixedFields)
{
    // A log line joins the stamp, the PC with an H suffix, the instruction text and the data text
    // with tabs.
    EXPECT_EQ(io_log_line("d t", 0x0005, "IN A,(0FEH)", io_received_text(0x3F, 0xFE)),
              "d t\t0005H: IN A,(0FEH)\tData 3FH received on port FEH");
    EXPECT_EQ(io_sent_text(0x0A, 0x01), "Data 0AH sent to port 01H");

    Rig r;
    EXPECT_EQ(r.io.io_read(0x10), 0x11);
    EXPECT_FALSE(r.io_log_written);   // logging off
    r.options.opt_log_io = true;
    r.io.io_read(0x10);
    r.io.io_write(0x10, 0x3F);
    EXPECT_TRUE(r.io_log_written);
    // Each io.txt line ends in CRLF. The write's line still shows IN A,(10H) because io_write does
    // not change the Rig's last decoded instruction.
    EXPECT_EQ(r.io_txt(),
              "12/31/26 23:59:58\t0005H: IN A,(10H)\tData 11H received on port 10H\r\n"
              "12/31/26 23:59:58\t0005H: IN A,(10H)\tData 3FH sent to port 10H\r\n");
}
