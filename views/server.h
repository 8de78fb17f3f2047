#pragma once

#include "views/module_abi.h"

#include <QObject>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shell {
struct AppContext;
class RunControl;
}   // namespace shell

// The automation class `server`: 33 methods that read and drive the one simulated
// machine. In-process modules reach it through the C host table, other programs
// through the session bus; both go through this class.
namespace views {

inline constexpr int server_dispid_base = CORVANTIS_SERVER_DISPID_BASE;

// The method names in dispatch-id order: method k has the id server_dispid_base + k.
inline constexpr std::array<std::string_view, CORVANTIS_SERVER_METHODS> server_method_names{
    "getmem",  "setmem",  "getio",      "setio",          "z80nmi", "z80int", "z80reset",
    "gethalt", "getinst", "getcrystal", "getclockcycles", "geta",   "getf",   "getb",
    "getc",    "getd",    "gete",       "geth",           "getl",   "getix",  "getiy",
    "getsp",   "getpc",   "geti",       "getr",           "geta1",  "getf1",  "getb1",
    "getc1",   "getd1",   "gete1",      "geth1",          "getl1"};

// The dispatch id of a method name (ASCII case ignored), or -1.
int server_dispid(std::string_view name);

// What a call by dispatch id gives back.
struct ServerAnswer {
    enum class Kind { none, number, text, unknown_method, bad_arguments } kind = Kind::none;
    std::int32_t number = 0;
    std::string text;
};

class Server {
public:
    Server(shell::AppContext& ctx, shell::RunControl& run) : m_ctx(ctx), m_run(run) {}

    std::int32_t getmem(std::int32_t address) const;
    void setmem(std::int32_t address, std::int32_t vl);
    std::int32_t getio(std::int32_t address) const;
    void setio(std::int32_t address, std::int32_t vl);
    // As the main window's buttons, and only while the button is enabled. During an
    // instruction (and throughout a run loop) the request is latched and served after
    // it; a second request meanwhile is the same one. Outside a run loop a reset waits
    // for the message loop, so one asked for in objectinit at Start, while the Start is
    // still under way, never begins a run loop of its own.
    void z80nmi();
    void z80int();
    void z80reset();
    std::int32_t gethalt() const;
    std::string getinst() const;
    std::string getcrystal() const;
    // The low 32 bits of the T-state count: differences stay right past 2^31.
    std::int32_t getclockcycles() const;
    // Registers 11..32 of the table, by index into server_method_names.
    std::int32_t get_register(int method) const;

    // Late-bound call: dispid as above, args the input integers.
    ServerAnswer invoke(int dispid, std::span<const std::int32_t> args);

private:
    bool reset_enabled() const;

    shell::AppContext& m_ctx;
    shell::RunControl& m_run;
    QObject m_timers;   // ends a posted reset with the server
    bool m_reset_posted = false;
};

}   // namespace views
