/*
 * Tests the device helpers of views without any window: loading and saving the port devices'
 * set-up through a SettingsStore, the caption and one-shot box texts, which lamp bit a release
 * hits, and switching a device's mode. Each test builds a shell::PortDevices and a 256-byte port
 * array by hand and checks the fields the helper leaves. Device numbers passed to the helpers and
 * used in setting names count from 1, while devices[] counts from 0.
 */
#include "views/devices_model.h"
#include "views/terminal_model.h"
#include "platform/settings_store.h"
#include "shell/run/port_io.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace views;

namespace {

// A settings store in its own temporary folder, so each case starts with nothing stored; the
// folder goes with the Store.
struct Store {
    QTemporaryDir dir;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
};

}   // namespace

TEST(DeviceSettings, PortsOutsideTheByteRangeSwitchTheDeviceOff)
{
    struct Case {
        const char* stored;
        bool on;
        int port;
    };
    // Each case gives the stored text, whether it is accepted and the port read. " 12abc" still
    // reads as 12, while 256, -1, 1e30 and a number too large for an int switch the device off
    // with port 0.
    const Case cases[] = {
        {"16", true, 16},  {"255", true, 255}, {"0", true, 0},     {" 12abc", true, 12},
        {"256", false, 0}, {"-1", false, 0},   {"1e30", false, 0}, {"99999999999", false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        Store s;
        std::array<std::uint8_t, 256> ports{};
        ports[16] = 0x42;
        // Devices 1, 5 and 6 get the same port; the expectations show that 5 and 6 set the output
        // and input terminals' on flag and port.
        for (const char* dev : {"Device 1", "Device 5", "Device 6"}) {
            s.store.save_setting(dev, "ON");
            s.store.save_setting(std::string(dev) + " Port Number", k.stored);
        }
        s.store.save_setting("Device 1 Input", "ON");
        shell::PortDevices d;
        // A pending one-shot is set before loading so the test can see that loading cancels it to
        // -1.
        d.devices[0].oneshot = 7;
        load_device_settings(s.store, d, ports);
        EXPECT_EQ(d.devices[0].on, k.on);
        EXPECT_EQ(d.devices[0].port, k.port);
        EXPECT_EQ(d.devices[0].input, k.on);
        // An accepted IN device takes its port's byte: the "16" case expects 0x42, and the other
        // accepted ports hold 0.
        EXPECT_EQ(d.devices[0].value, k.on ? ports[static_cast<std::size_t>(k.port)] : 0);
        EXPECT_EQ(d.devices[0].oneshot, -1);
        EXPECT_EQ(d.outterm_on, k.on);
        EXPECT_EQ(d.outterm_port, k.port);
        EXPECT_EQ(d.interm_on, k.on);
        EXPECT_EQ(d.interm_port, k.port);
    }
}

TEST(DeviceSettings, SavedSetUpReadsBackAndCancelsOneShotValues)
{
    Store s;
    shell::PortDevices d;
    // The fields in order are on, input, port, value and oneshot; devices[1] is saved as "Device
    // 2", with port 0xA0 written in decimal as "160".
    d.devices[1] = {true, true, 0xA0, 5, 0x33};
    d.devices[3] = {true, false, 0x01, 9, -1};
    d.outterm_on = true;
    d.outterm_port = 0x81;
    save_device_settings(s.store, d);
    // Saving cancels a pending one-shot value as well.
    EXPECT_EQ(d.devices[1].oneshot, -1);
    EXPECT_EQ(s.store.get_setting("Device 2", ""), "ON");
    EXPECT_EQ(s.store.get_setting("Device 2 Input", ""), "ON");
    EXPECT_EQ(s.store.get_setting("Device 2 Port Number", ""), "160");
    EXPECT_EQ(s.store.get_setting("Device 1", ""), "OFF");
    EXPECT_EQ(s.store.get_setting("Device 6", ""), "OFF");
    shell::PortDevices back;
    std::array<std::uint8_t, 256> ports{};
    ports[0xA0] = 0x77;
    load_device_settings(s.store, back, ports);
    EXPECT_TRUE(back.devices[1].on && back.devices[1].input);
    EXPECT_EQ(back.devices[1].value, 0x77);   // an IN device starts with its port's byte
    EXPECT_TRUE(back.devices[3].on && !back.devices[3].input);
    EXPECT_EQ(back.outterm_port, 0x81);
    EXPECT_FALSE(back.devices[0].on);
}

TEST(DeviceTexts, CaptionsAndOneShotBoxes)
{
    // -1 means no one-shot is set; the lines are joined by "\r\n" and a value shows as two hex
    // digits with H.
    EXPECT_EQ(oneshot_text(-1), "Set\r\none-shot\r\nIN value");
    EXPECT_EQ(oneshot_text(0x0A), "One-shot\r\nIN value:\r\n0AH");
    // An off device's caption names no port.
    EXPECT_EQ(port_caption(false, 0x10), "I/O port");
    EXPECT_EQ(port_caption(true, 0x0A), "I/O port 0AH");
    EXPECT_EQ(value_caption(255), "FFH");
}

TEST(DeviceLamps, ReleaseInTheLampRowTogglesOneBit)
{
    struct Case {
        double x_twips, y_twips, scale;
        std::optional<int> bit;
    };
    // Coordinates are in twips, and the call divides them by 15 into pixels. Across, the row runs
    // from 1680 to 3600 twips with bit 7 at the left, and down from 240 to 495, all times the
    // scale. At 2401 twips, (2401-1680)/240 gives the fourth lamp, which is bit 4.
    const Case cases[] = {
        {1680, 300, 1, 7},
        {3600, 300, 1, 0},
        {1680 + 240 * 3 + 1, 240, 1, 4},
        {1679, 300, 1, std::nullopt},
        {3601, 300, 1, std::nullopt},
        {2000, 239, 1, std::nullopt},
        {2000, 496, 1, std::nullopt},
        {3600 * 1.5, 495 * 1.5, 1.5, 0},
        {1680 * 1.5, 240 * 1.5, 1.5, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x_twips << ',' << k.y_twips << " x" << k.scale);
        EXPECT_EQ(lamp_bit(k.x_twips / 15, k.y_twips / 15, k.scale), k.bit);
    }
}

TEST(DeviceModes, InTakesThePortByteOutAndOffCancelTheOneShot)
{
    shell::PortDevices d;
    std::array<std::uint8_t, 256> ports{};
    ports[0x20] = 0x99;
    d.devices[0] = {true, false, 0x20, 0x11, -1};
    // Device 1 is devices[0]; switching it to IN copies port 0x20's byte 0x99 into its value.
    set_device_mode(d, 1, true, ports);
    EXPECT_EQ(d.devices[0].value, 0x99);
    d.devices[0].oneshot = 5;
    set_device_mode(d, 1, false, ports);
    EXPECT_EQ(d.devices[0].oneshot, -1);
    EXPECT_EQ(d.devices[0].value, 0x99);   // the value and lamps stay
    d.devices[0].oneshot = 5;
    // Switching off restores a default LedDevice, and the port, value and one-shot are reset too.
    switch_device_off(d, 1);
    const shell::LedDevice off{};
    EXPECT_EQ(d.devices[0].on, off.on);
    EXPECT_EQ(d.devices[0].input, off.input);
    EXPECT_EQ(d.devices[0].port, 0);
    EXPECT_EQ(d.devices[0].value, 0);
    EXPECT_EQ(d.devices[0].oneshot, -1);
}
