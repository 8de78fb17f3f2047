/*
 * Tests that StepRouter and PortRouter pass each call to the owner that holds that place in
 * StepRoutes or PortRoutes, and what they answer when the place is empty. A single Owner type
 * implements both call interfaces and records every call as "name:call" in a shared list. The
 * expected list therefore shows both which owner answered and the order of calls. The routers see
 * later changes to their routes: filling in the routes after building a router changes where later
 * calls go.
 */
#include "shell/run/call_routes.h"

#include "core/machine.h"

#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <vector>

using namespace shell;

namespace {

// Notes every call it gets under its own name.
struct Owner : StepCalls, PortCalls {
    std::string name;
    // A reference, so every owner writes into one list and the test sees the order across owners.
    std::vector<std::string>& seen;
    Owner(std::string n, std::vector<std::string>& s) : name(std::move(n)), seen(s) {}
    void note(const char* call) { seen.push_back(name + ":" + call); }

    bool asm_tracking_valid() override
    {
        note("asm_tracking_valid");
        // Owners answer the opposite of an empty place (true here, false from the router; false
        // for logadd_wanted, true from the router), so each result shows whether an owner was
        // reached.
        return true;
    }
    void marks_set(std::uint16_t) override { note("marks_set"); }
    void drawlines() override { note("drawlines"); }
    void refreshwatch() override { note("refreshwatch"); }
    void watchvariableswriteaccess() override { note("watchvariableswriteaccess"); }
    bool logadd_wanted() override
    {
        note("logadd_wanted");
        return false;
    }
    void logadd(const std::string&) override { note("logadd"); }
    void memorijaprint(Form) override { note("memorijaprint"); }
    void ioprint() override { note("ioprint"); }
    void markline(int) override { note("markline"); }
    bool module_present(int) override
    {
        note("module_present");
        return true;
    }
    void objectrefresh(int) override { note("objectrefresh"); }
    void ekran() override { note("ekran"); }
    void accept_nmi() override { note("accept_nmi"); }
    void readio(int, int&, int&) override { note("readio"); }
    void refresh_device(int) override { note("refresh_device"); }
    int in_prompt(const std::string&, const std::string&) override
    {
        note("in_prompt");
        // 7 differs from the -1 an empty place gives, so the result shows that the devices owner
        // was asked.
        return 7;
    }
};

}   // namespace

TEST(CallRoutes, EachStepCallReachesItsOwnerAndAnEmptyPlaceAnswersNothing)
{
    std::vector<std::string> seen;
    Owner run("run", seen), editor("asm", seen), views("views", seen), debug("debug", seen),
        basic("basic", seen), modules("modules", seen);
    StepRoutes routes;
    // run is the owner given to the router itself; calls such as ekran and accept_nmi reach it
    // without any route.
    StepRouter router(routes, run);

    const auto machine = std::make_unique<core::Machine>();
    // With every route empty, the queries answer false except logadd_wanted, which answers true,
    // and the void calls other than ekran go nowhere.
    EXPECT_FALSE(router.asm_tracking_valid());   // nobody there yet
    EXPECT_FALSE(router.module_present(1));
    EXPECT_FALSE(router.any_module_present());
    EXPECT_TRUE(router.logadd_wanted());
    router.drawlines();
    router.watchvariableswriteaccess();
    router.logadd_step(*machine);
    router.ekran();
    // Only ekran reached an owner, and it went to run.
    EXPECT_EQ(seen, std::vector<std::string>{"run:ekran"});

    routes = StepRoutes{&editor, &basic, &views, &debug, &modules};   // joined later
    seen.clear();
    EXPECT_TRUE(router.asm_tracking_valid());
    router.marks_set(0);
    router.drawlines();
    router.refreshwatch();
    router.watchvariableswriteaccess();
    EXPECT_FALSE(router.logadd_wanted());
    router.logadd("x");
    router.logadd_step(*machine);   // an owner without its own form gets the text
    // any_module_present is answered by asking the modules owner's module_present, which shows in
    // the list below.
    EXPECT_TRUE(router.any_module_present());
    router.memorijaprint(Form::memory_editor);
    router.ioprint();
    router.markline(3);
    EXPECT_TRUE(router.module_present(1));
    router.objectrefresh(1);
    router.accept_nmi();
    // logadd_step reached debug as a second logadd, and both module queries reached modules.
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "asm:asm_tracking_valid", "asm:marks_set", "debug:drawlines",
                  "debug:refreshwatch", "debug:watchvariableswriteaccess", "debug:logadd_wanted",
                  "debug:logadd", "debug:logadd", "modules:module_present", "views:memorijaprint",
                  "views:ioprint", "basic:markline", "modules:module_present",
                  "modules:objectrefresh", "run:accept_nmi"}));
}

TEST(CallRoutes, PortCallsReachTheirOwnersAndWithoutDevicesThereIsNoPrompt)
{
    std::vector<std::string> seen;
    Owner devices("devices", seen), modules("modules", seen), editor("ports", seen);
    PortRoutes routes;
    PortRouter router(routes);
    // any() is false while no port owner is set; it becomes true once owners are set.
    EXPECT_FALSE(routes.any());
    EXPECT_EQ(router.in_prompt("a", "b"), -1);   // the port keeps its value
    routes.devices = &devices;
    routes.modules = &modules;
    routes.ports_editor = &editor;
    EXPECT_TRUE(routes.any());
    int port = 1, data = 2;
    router.readio(1, port, data);
    router.refresh_device(1);
    router.ioprint();
    // in_prompt goes to devices, readio to modules, refresh_device to devices, and ioprint to the
    // ports editor.
    EXPECT_EQ(router.in_prompt("a", "b"), 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"modules:readio", "devices:refresh_device",
                                              "ports:ioprint", "devices:in_prompt"}));
}
