#pragma once

#include "shell/run/port_io.h"
#include "shell/run/step_sequence.h"
#include "views/module_abi.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class DialogService;
class SettingsStore;
}   // namespace platform

namespace views {

// One module object with the ids of its five calls, asked once at creation.
class ModuleObject {
public:
    enum Call { objectinit, objectrefresh, readio, writeio, objectterm, call_count };

    // Takes ownership; none when the object's call table is unusable.
    static std::unique_ptr<ModuleObject> adopt(corvantis_module* object);
    ~ModuleObject();
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;

    // Runs a call the object implements; anything it raises is swallowed.
    void call(Call which, int32_t* args, int32_t nargs);
    // The call with no arguments, for a batch to make straight.
    core::ObjectCall step_call(Call which) const;
    bool implements(Call which) const { return m_ids[which] >= 0; }

private:
    explicit ModuleObject(corvantis_module* object) : m_object(object) {}
    corvantis_module* m_object;
    std::array<int32_t, call_count> m_ids{};
};

// A module object made for a ProgID, or none with the reason for the user.
struct ModuleMade {
    std::unique_ptr<ModuleObject> object;
    QString reason;
};
using ModuleFactory = std::function<ModuleMade(const QString& progid)>;

// The factory of the program: the ProgID's manifest in folders, its library's entry
// point (given the manifest's spelling of the ProgID), the host table for each object.
ModuleFactory library_module_factory(QStringList folders, const corvantis_server* server);

// The five external module slots and the calls the step and the port instructions
// make on them.
class ModuleSlots final : public shell::StepCalls, public shell::PortCalls {
public:
    // running tells whether a simulation is under way.
    ModuleSlots(const platform::SettingsStore& settings, platform::DialogService& dialogs,
                ModuleFactory factory, std::function<bool()> running);
    ~ModuleSlots() override;

    // ext_module1_progid .. ext_module5_progid; "OFF" is an empty slot. Slots 1 to 5.
    const QString& progid(int slot) const
    {
        return m_progids.at(static_cast<std::size_t>(slot - 1));
    }
    // The user's SET or DEL: a slot entered anew is loaded again even when its module
    // ended the program while loading before.
    void set_progid(int slot, const QString& progid);

    // Reads the five ProgIDs from the settings and makes each filled slot's object
    // anew. A failed creation keeps the slot's previous object and says why. During a
    // run a slot keeping its ProgID keeps its object, which has had its objectinit.
    // A slot is marked in the settings while its library loads: one whose module
    // ended the program there is skipped, with a box, until the user enters it anew.
    void kreirajobjekte();
    // objectinit on every filled slot, at Start.
    void objectinit_all();
    // objectterm on every object, then releases them: the program ends.
    void release_all();

    bool has_object(int slot) const { return object(slot) != nullptr; }

    bool module_present(int slot) override;
    bool any_module_present() override
    {
        return m_present[0] || m_present[1] || m_present[2] || m_present[3] || m_present[4];
    }
    void objectrefresh(int slot) override;
    std::int64_t objectrefresh_batch(core::Machine& m, core::BatchLimits limits) override;
    void readio(int slot, int& port, int& data) override;
    void writeio(int slot, int& port, int& data) override;

private:
    ModuleObject* object(int slot) const
    {
        if (slot < 1 || slot > 5) return nullptr;
        return m_objects[static_cast<std::size_t>(slot - 1)].get();
    }
    void call(int slot, ModuleObject::Call which, int32_t* args = nullptr, int32_t nargs = 0);
    void assign_progid(int slot, const QString& progid);
    ModuleMade load(int slot);
    void list_refreshed();
    void retire(std::unique_ptr<ModuleObject> old);
    void flush_retired();

    const platform::SettingsStore& m_settings;
    platform::DialogService& m_dialogs;
    ModuleFactory m_factory;
    std::function<bool()> m_running;
    std::array<QString, 5> m_progids;
    std::array<bool, 5> m_present{};
    std::array<bool, 5> m_entered_anew{};   // by SET or DEL since the last creation
    // The objectrefresh calls a batch makes after each step, listed at m_changes's
    // value then.
    std::array<core::ObjectCall, 5> m_refreshed{};
    int m_refreshed_count = 0;
    std::uint64_t m_changes = 0, m_refreshed_at = 0;   // read by the batch after each step
    std::array<std::unique_ptr<ModuleObject>, 5> m_objects;
    // Objects replaced while a module call was on the stack: released when it returns.
    std::vector<std::unique_ptr<ModuleObject>> m_retired;
    int m_depth = 0;
};

}   // namespace views
