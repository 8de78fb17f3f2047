/*
 * Sets up a program context for the module tests: run control, a server, its function table, and
 * module slots. The slots load libraries named by manifests in a "modules" folder under the test's
 * temporary directory. SetUp loads the test module into this process to reach its log, answer and
 * clear hooks, and clears its log. It then writes one manifest per progid, all naming that
 * library, and connects the slots to the step and port services and to module init. configure
 * fills the slots from settings as the program does at load, and take_log returns only the log
 * text added since its previous call. TearDown releases every slot.
 */
#pragma once

#include "platform/module_loader.h"
#include "shell/run/run_control.h"
#include "tests/support/test_context.h"
#include "views/module_slots.h"
#include "views/server.h"
#include "views/server_abi.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

// A program context with a run control, the server, the module modules and the test
// module's library behind a manifest folder of its own.
struct ModuleFixture : testing::Test, TestContext<> {
    shell::RunControl run{ctx};
    views::Server server{ctx, run};
    // The function table handed to each module created by the factory below.
    corvantis_server table = views::make_server_table(server);
    QString folder = dir.filePath(QStringLiteral("modules"));
    // The last argument tells the slots whether the simulation is running.
    views::ModuleSlots modules{store, dialogs, views::library_module_factory({folder}, &table),
                               [this] { return run.state.sim_running; }};
    QLibrary library{QStringLiteral(CORVANTIS_TEST_MODULE)};
    const char* (*module_log)() = nullptr;
    void (*module_answer)(const char*, int, int) = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CORVANTIS_TEST_MODULE)))
            << "test module not found at " << CORVANTIS_TEST_MODULE;
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        module_log = reinterpret_cast<const char* (*)()>(library.resolve("test_module_log"));
        module_answer = reinterpret_cast<void (*)(const char*, int, int)>(
            library.resolve("test_module_answer"));
        // Clearing the log here means take_log starts from an empty log in every test.
        reinterpret_cast<void (*)()>(library.resolve("test_module_clear"))();
        QDir().mkpath(folder);
        for (const char* name : {"A", "B", "C", "ReadOnly", "Thrower", "Driver", "Resetter",
                                 "Changer", "InitResetter", "Starter", "None"})
            write_manifest(folder + QStringLiteral("/test-%1.module").arg(QLatin1String(name)),
                           QStringLiteral("Test.") + QLatin1String(name));
        ctx.services.steps.modules = &modules;
        ctx.services.ports.modules = &modules;
        ctx.services.modules_init = [this] { modules.objectinit_all(); };
    }
    void TearDown() override { modules.release_all(); }

    static void write_manifest(const QString& path, const QString& progid,
                               const QString& library = QStringLiteral(CORVANTIS_TEST_MODULE))
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        // A manifest has a comment line, then progid= and library= lines.
        f.write(("# a test module\nprogid=" + progid + "\nlibrary=" + library + "\n").toUtf8());
    }
    // Fills the modules from the settings, as the program does at load.
    void configure(std::initializer_list<std::pair<int, const char*>> filled)
    {
        // Slots 1 to 5 are all set to OFF first, so any slot not named in filled ends up empty.
        for (int slot = 1; slot <= 5; ++slot)
            store.save_setting("External Module " + std::to_string(slot), "OFF");
        for (const auto& [slot, progid] : filled)
            store.save_setting("External Module " + std::to_string(slot), progid);
        modules.kreirajobjekte();
        // Called after the slots are rebuilt so the run control picks up the new routes.
        run.routes_changed();
    }
    void load(std::initializer_list<std::uint8_t> bytes, std::uint16_t at = 0)
    {
        // at is 16 bits, so bytes past FFFFh wrap to address 0.
        for (std::uint8_t b : bytes) m.memory[at++] = b;
    }
    // The module's log since the last call, one call a line.
    std::string take_log()
    {
        std::string all = module_log();
        // If the log read "a\nb\n" at the last call and now reads "a\nb\nc\n", this returns "c\n".
        std::string fresh = all.substr(m_seen);
        m_seen = all.size();
        return fresh;
    }

private:
    std::size_t m_seen = 0;
};
