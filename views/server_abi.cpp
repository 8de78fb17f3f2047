/*
 * Fills the C function table that in-process modules call, binding every entry to one Server
 * through the opaque host pointer. Entries are captureless lambdas or reg instantiations, which
 * convert to plain function pointers. Text results are copied into the caller's buffer. Calls that
 * write, redraw or build text run inside guarded or a try block, so their exceptions stop here.
 */
#include "views/server_abi.h"

#include "views/server.h"

#include <cstring>

namespace views {
namespace {

Server& self(void* host)
{
    return *static_cast<Server*>(host);
}

int32_t copy_text(const std::string& t, char* buf, int32_t size)
{
    if (buf && size > 0) {
        // At most size - 1 bytes are copied and a terminator always follows. For example, a
        // 10-byte text in a 4-byte buffer keeps 3 bytes and returns 10, so any return at or above
        // size means the text was cut.
        const std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(buf, t.data(), n);
        buf[n] = '\0';
    }
    // A null buffer or a size of zero or less still returns the length, so a module can ask for
    // the size first.
    return static_cast<int32_t>(t.size());
}

// Redraws and handlers behind a call may throw; the module's frames cannot unwind it.
template <typename F>
void guarded(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

template <int Method>
int32_t reg(void* host)
{
    // Method is a compile-time index into server_method_names, and each instantiation is a
    // separate function that fits a table pointer.
    return self(host).get_register(Method);
}

}   // namespace

corvantis_server make_server_table(Server& server)
{
    corvantis_server t{};
    t.abi = CORVANTIS_MODULE_ABI;
    t.size = sizeof(corvantis_server);
    t.host = &server;
    // A null name gives -1 instead of building a string_view from a null pointer.
    t.get_id = [](void*, const char* name) -> int32_t { return name ? server_dispid(name) : -1; };
    t.invoke = [](void* host, int32_t id, const int32_t* args, int32_t nargs, int32_t* result,
                  char* buf, int32_t size) -> int32_t {
        // A negative count, or a null array with a positive count, is refused before any span is
        // built.
        if (nargs < 0 || (nargs > 0 && !args)) return CORVANTIS_BAD_ARGUMENTS;
        try {
            const ServerAnswer a = self(host).invoke(
                id, std::span<const int32_t>(args, static_cast<std::size_t>(nargs)));
            switch (a.kind) {
            case ServerAnswer::Kind::unknown_method: return CORVANTIS_UNKNOWN_METHOD;
            case ServerAnswer::Kind::bad_arguments: return CORVANTIS_BAD_ARGUMENTS;
            case ServerAnswer::Kind::text: copy_text(a.text, buf, size); break;
            default: break;
            }
            // A void method writes 0 to result. Unknown methods and bad arguments return above
            // without touching result or buf.
            if (result) *result = a.number;
            return CORVANTIS_OK;
        } catch (...) {
            return CORVANTIS_FAILED;
        }
    };
    t.getmem = [](void* h, int32_t a) -> int32_t { return self(h).getmem(a); };
    t.setmem = [](void* h, int32_t a, int32_t v) { guarded([&] { self(h).setmem(a, v); }); };
    t.getio = [](void* h, int32_t a) -> int32_t { return self(h).getio(a); };
    t.setio = [](void* h, int32_t a, int32_t v) { guarded([&] { self(h).setio(a, v); }); };
    t.z80nmi = [](void* h) { guarded([&] { self(h).z80nmi(); }); };
    t.z80int = [](void* h) { guarded([&] { self(h).z80int(); }); };
    t.z80reset = [](void* h) { guarded([&] { self(h).z80reset(); }); };
    t.gethalt = [](void* h) -> int32_t { return self(h).gethalt(); };
    t.getinst = [](void* h, char* b, int32_t n) -> int32_t {
        std::string text;
        // If getinst throws, the text stays empty and the module gets length 0.
        guarded([&] { text = self(h).getinst(); });
        return copy_text(text, b, n);
    };
    t.getcrystal = [](void* h, char* b, int32_t n) -> int32_t {
        std::string text;
        guarded([&] { text = self(h).getcrystal(); });
        return copy_text(text, b, n);
    };
    t.getclockcycles = [](void* h) -> int32_t { return self(h).getclockcycles(); };
    t.geta = reg<11>;
    t.getf = reg<12>;
    t.getb = reg<13>;
    t.getc = reg<14>;
    t.getd = reg<15>;
    t.gete = reg<16>;
    t.geth = reg<17>;
    t.getl = reg<18>;
    t.getix = reg<19>;
    t.getiy = reg<20>;
    t.getsp = reg<21>;
    t.getpc = reg<22>;
    t.geti = reg<23>;
    t.getr = reg<24>;
    t.geta1 = reg<25>;
    t.getf1 = reg<26>;
    t.getb1 = reg<27>;
    t.getc1 = reg<28>;
    t.getd1 = reg<29>;
    t.gete1 = reg<30>;
    t.geth1 = reg<31>;
    t.getl1 = reg<32>;
    return t;
}

}   // namespace views
