#include "views/module_slots.h"

#include "platform/dialog_service.h"
#include "platform/module_loader.h"
#include "platform/settings_store.h"

namespace views {
namespace {

constexpr const char* call_names[ModuleObject::call_count] = {"objectinit", "objectrefresh",
                                                              "readio", "writeio", "objectterm"};

bool filled(const QString& progid)
{
    return !progid.isEmpty() && progid != QStringLiteral("OFF");
}

std::string progid_setting(int slot)
{
    return "External Module " + std::to_string(slot);
}

// Holds the ProgID while its library loads; still there at the next start when the
// module ended the program meanwhile.
std::string loading_setting(int slot)
{
    return progid_setting(slot) + " Loading";
}

}   // namespace

std::unique_ptr<ModuleObject> ModuleObject::adopt(corvantis_module* object)
{
    if (!object) return nullptr;
    const corvantis_module_calls* c = object->calls;
    if (!c || c->abi != CORVANTIS_MODULE_ABI || c->size < sizeof(corvantis_module_calls)
        || !c->get_id || !c->invoke || !c->release)
        return nullptr;   // not ours to free either: its release cannot be trusted
    std::unique_ptr<ModuleObject> o(new ModuleObject(object));
    for (int k = 0; k < call_count; ++k) {
        int32_t id = -1;
        try {
            id = c->get_id(object, call_names[k]);
        } catch (...) {
        }
        o->m_ids[static_cast<std::size_t>(k)] = id;
    }
    return o;
}

ModuleObject::~ModuleObject()
{
    try {
        m_object->calls->release(m_object);
    } catch (...) {
    }
}

// The calls after every step and at every IN and OUT: kept in one body with their callers.
[[gnu::always_inline]] inline void ModuleObject::call(Call which, int32_t* args, int32_t nargs)
{
    const int32_t id = m_ids[which];
    if (id < 0) return;   // a call the module does not implement fails silently
    try {
        m_object->calls->invoke(m_object, id, args, nargs);
    } catch (...) {
    }
}

core::ObjectCall ModuleObject::step_call(Call which) const
{
    return {m_object->calls->invoke, m_object, m_ids[which]};
}

ModuleFactory library_module_factory(QStringList folders, const corvantis_server* server)
{
    return [folders = std::move(folders), server](const QString& progid) -> ModuleMade {
        const auto manifest = platform::find_module_manifest(progid, folders);
        if (!manifest)
            return {nullptr, QStringLiteral("No *.module manifest declares this ProgID.")};
        QString error;
        auto create = reinterpret_cast<corvantis_module_create_fn>(
            platform::load_module_symbol(manifest->library, CORVANTIS_MODULE_ENTRY, &error));
        if (!create) return {nullptr, error};
        corvantis_module* object = nullptr;
        try {
            // The manifest's spelling: the ProgID is typed ignoring case.
            object = create(manifest->progid.toUtf8().constData(), server);
        } catch (...) {
            return {nullptr, QStringLiteral("The module failed while making its object.")};
        }
        if (!object) return {nullptr, QStringLiteral("The module made no object for this ProgID.")};
        std::unique_ptr<ModuleObject> adopted = ModuleObject::adopt(object);
        if (!adopted)
            return {nullptr, QStringLiteral("The module's call table does not fit this program.")};
        return {std::move(adopted), {}};
    };
}

ModuleSlots::ModuleSlots(const platform::SettingsStore& settings, platform::DialogService& dialogs,
                         ModuleFactory factory, std::function<bool()> running)
    : m_settings(settings), m_dialogs(dialogs), m_factory(std::move(factory)),
      m_running(std::move(running))
{
}

ModuleSlots::~ModuleSlots()
{
    release_all();
    flush_retired();
}

[[gnu::always_inline]] inline void ModuleSlots::call(int slot, ModuleObject::Call which,
                                                     int32_t* args, int32_t nargs)
{
    ModuleObject* o = object(slot);
    if (!o) return;
    ++m_depth;
    o->call(which, args, nargs);
    if (--m_depth == 0 && !m_retired.empty()) flush_retired();
}

void ModuleSlots::retire(std::unique_ptr<ModuleObject> old)
{
    ++m_changes;   // a slot's object is replaced or emptied
    if (!old) return;
    // A module that saves at objectterm loses nothing when it is replaced or emptied.
    m_retired.push_back(std::move(old));
    if (m_depth == 0) flush_retired();
}

void ModuleSlots::flush_retired()
{
    while (!m_retired.empty()) {
        std::unique_ptr<ModuleObject> o = std::move(m_retired.back());
        m_retired.pop_back();
        ++m_depth;
        o->call(ModuleObject::objectterm, nullptr, 0);
        --m_depth;
    }
}

void ModuleSlots::kreirajobjekte()
{
    const bool running = m_running && m_running();
    for (int slot = 1; slot <= 5; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        const QString before = m_progids[i];
        assign_progid(slot,
                      QString::fromStdString(m_settings.get_setting(progid_setting(slot), "OFF")));
        if (!m_present[i]) {
            retire(std::move(m_objects[i]));
            continue;
        }
        // A second objectinit in one run would restart a module in mid-run.
        if (running && m_objects[i] && m_progids[i] == before) continue;
        ModuleMade made = load(slot);
        if (!made.object) {
            m_dialogs.message_box(
                QStringLiteral("Could not establish connection with External Module %1.\r\n%2")
                    .arg(QString::number(slot), made.reason),
                platform::MsgStyle::error);
            continue;
        }
        retire(std::exchange(m_objects[i], std::move(made.object)));
        // Made during a run: it has missed this run's Start, so it starts now.
        if (running) call(slot, ModuleObject::objectinit);
    }
}

ModuleMade ModuleSlots::load(int slot)
{
    const auto i = static_cast<std::size_t>(slot - 1);
    const std::string progid = m_progids[i].toStdString();
    const std::string mark = loading_setting(slot);
    if (std::exchange(m_entered_anew[i], false)) m_settings.save_setting(mark, "");
    if (m_settings.get_setting(mark, "") == progid)
        return {nullptr, QStringLiteral("The program ended while loading %1 last time, so it is "
                                        "skipped. To try it again, enter it anew with DEL and "
                                        "SET in Tools > External Modules.")
                             .arg(m_progids[i])};
    // On disk before the library is opened, also inside a settings batch: a crash
    // there takes nothing written later with it.
    m_settings.save_setting(mark, progid);
    m_settings.write_now();
    ModuleMade made;
    try {
        if (m_factory) made = m_factory(m_progids[i]);
    } catch (...) {
        made = {nullptr, QStringLiteral("The module failed while loading.")};
    }
    // Cleared at once too, or a crash later in the batch would skip a good module.
    m_settings.save_setting(mark, "");
    m_settings.write_now();
    return made;
}

void ModuleSlots::objectinit_all()
{
    for (int slot = 1; slot <= 5; ++slot)
        if (module_present(slot)) call(slot, ModuleObject::objectinit);
}

void ModuleSlots::release_all()
{
    for (auto& o : m_objects) retire(std::move(o));   // after the call on the stack, if any
}

void ModuleSlots::set_progid(int slot, const QString& progid)
{
    assign_progid(slot, progid);
    m_entered_anew.at(static_cast<std::size_t>(slot - 1)) = true;
}

void ModuleSlots::assign_progid(int slot, const QString& progid)
{
    const auto i = static_cast<std::size_t>(slot - 1);
    m_progids.at(i) = progid;
    m_present.at(i) = filled(progid);
    ++m_changes;
}

bool ModuleSlots::module_present(int slot)
{
    return slot >= 1 && slot <= 5 && m_present[static_cast<std::size_t>(slot - 1)];
}

void ModuleSlots::objectrefresh(int slot)
{
    call(slot, ModuleObject::objectrefresh);
}

void ModuleSlots::list_refreshed()
{
    m_refreshed_count = 0;
    for (int slot = 1; slot <= 5; ++slot) {
        ModuleObject* o = module_present(slot) ? object(slot) : nullptr;
        if (o && o->implements(ModuleObject::objectrefresh))
            m_refreshed[static_cast<std::size_t>(m_refreshed_count++)] =
                o->step_call(ModuleObject::objectrefresh);
    }
    m_refreshed_at = m_changes;
}

std::int64_t ModuleSlots::objectrefresh_batch(core::Machine& m, core::BatchLimits limits)
{
    // The calls are listed once, and again only when the slots have changed since:
    // a change ends the batch after its step.
    if (m_refreshed_at != m_changes) list_refreshed();
    if (m_refreshed_count == 0) return core::run_batch(m, limits);   // nothing to call
    limits.after_each = {
        {m_refreshed.data(), static_cast<std::size_t>(m_refreshed_count)}, &m_changes, m_changes};
    // The objects called stay alive for the whole batch: one replaced meanwhile ends
    // when it returns, as after a single step's call.
    ++m_depth;
    const std::int64_t ran = core::run_batch(m, limits);
    if (--m_depth == 0 && !m_retired.empty()) flush_retired();
    return ran;
}

void ModuleSlots::readio(int slot, int& port, int& data)
{
    int32_t args[2] = {port, data};
    call(slot, ModuleObject::readio, args, 2);
    port = args[0];
    data = args[1];
}

void ModuleSlots::writeio(int slot, int& port, int& data)
{
    int32_t args[2] = {port, data};
    call(slot, ModuleObject::writeio, args, 2);
    port = args[0];
    data = args[1];
}

}   // namespace views
