// A module for the tests: logs every call, answers readio from a table. What an object
// does is chosen by the object name of its ProgID ("Test.<name>"):
//   ReadOnly  implements readio only          Thrower  throws from every call
//   Driver    objectrefresh: setmem, z80nmi   Resetter objectrefresh: z80reset twice
//   Changer   writeio: leaves 99h in data     None     is never made
//   InitResetter  objectinit: z80reset twice
//   Starter   objectinit: runs the shell command a test gave (test_module_command), as
//             a module's system("helper &") does
//   any other: all five calls
#include "views/module_abi.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

std::string g_log;
std::string g_command;
std::map<std::pair<std::string, int>, int> g_answers;

enum { id_init, id_refresh, id_readio, id_writeio, id_term };
const char* const names[] = {"objectinit", "objectrefresh", "readio", "writeio", "objectterm"};

struct Object {
    corvantis_module base;
    std::string name;
    const corvantis_server* server;
};

Object& self(corvantis_module* m)
{
    return *reinterpret_cast<Object*>(m);
}

void log(const Object& o, const std::string& what)
{
    g_log += o.name + ":" + what + "\n";
}

int32_t get_id(corvantis_module* m, const char* name)
{
    for (int k = 0; k < 5; ++k) {
        if (std::string(name) != names[k]) continue;
        if (self(m).name == "ReadOnly" && k != id_readio) return -1;
        return k;
    }
    return -1;
}

int32_t invoke(corvantis_module* m, int32_t id, int32_t* args, int32_t nargs)
{
    Object& o = self(m);
    std::string entry = names[id];
    if (nargs == 2) entry += "(" + std::to_string(args[0]) + "," + std::to_string(args[1]) + ")";
    log(o, entry);
    if (o.name == "Thrower") throw std::runtime_error("module failure");
    const corvantis_server* s = o.server;
    if (id == id_readio) {
        const auto it = g_answers.find({o.name, args[0]});
        if (it != g_answers.end()) args[1] = it->second;
    } else if (id == id_init && o.name == "InitResetter") {
        s->z80reset(s->host);
        s->z80reset(s->host);
    } else if (id == id_init && o.name == "Starter") {
        const int status = std::system(g_command.c_str());
        log(o, "system=" + std::to_string(status));
    } else if (id == id_writeio && o.name == "Changer") {
        args[1] = 0x99;
    } else if (id == id_refresh && o.name == "Driver") {
        s->setmem(s->host, 0x8000, 0x5A);
        s->z80nmi(s->host);
        log(o, "pc=" + std::to_string(s->getpc(s->host)));
    } else if (id == id_refresh && o.name == "Resetter") {
        s->z80reset(s->host);
        s->z80reset(s->host);
    }
    return CORVANTIS_OK;
}

void release(corvantis_module* m)
{
    log(self(m), "release");
    delete &self(m);
}

const corvantis_module_calls calls = {CORVANTIS_MODULE_ABI, sizeof(corvantis_module_calls), get_id,
                                      invoke, release};

}   // namespace

extern "C" {

#ifdef CORVANTIS_TEST_MODULE_DEP
// A variant with a library of its own, which the loader finds in the folders its build named.
int corvantis_test_dep();
#endif

__attribute__((visibility("default"))) corvantis_module* corvantis_module_create(
    const char* progid, const corvantis_server* server)
{
    std::string name(progid);
    name = name.substr(name.find('.') + 1);
    if (name == "None") return nullptr;
#ifdef CORVANTIS_TEST_MODULE_DEP
    if (corvantis_test_dep() != 1) return nullptr;
#endif
    auto* o = new Object{{&calls}, name, server};
    log(*o, "create");
    return &o->base;
}

__attribute__((visibility("default"))) const char* test_module_log()
{
    return g_log.c_str();
}

__attribute__((visibility("default"))) void test_module_clear()
{
    g_log.clear();
    g_answers.clear();
}

__attribute__((visibility("default"))) void test_module_command(const char* command)
{
    g_command = command;
}

__attribute__((visibility("default"))) void test_module_answer(const char* name, int port,
                                                               int value)
{
    g_answers[{name, port}] = value;
}
}
