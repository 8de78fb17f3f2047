#include "views/module_slots.h"

#include "platform/dialog_service.h"
#include "platform/module_loader.h"
#include "platform/settings_store.h"

namespace views {
namespace {

constexpr const char* call_names[ModuleObject::call_count] = {
    "objectinit", "objectrefresh", "readio", "writeio", "objectterm"};

bool filled(const QString& progid)
{
    return !progid.isEmpty() && progid != QStringLiteral("OFF");
}

}  // namespace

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

ModuleFactory library_module_factory(QStringList folders, const corvantis_server* server)
{
    return [folders = std::move(folders), server](const QString& progid)
               -> std::unique_ptr<ModuleObject> {
        const auto manifest = platform::find_module_manifest(progid, folders);
        if (!manifest) return nullptr;
        QString error;
        auto create = reinterpret_cast<corvantis_module_create_fn>(
            platform::load_module_symbol(manifest->library, CORVANTIS_MODULE_ENTRY, &error));
        if (!create) return nullptr;
        corvantis_module* object = nullptr;
        try {
            object = create(progid.toUtf8().constData(), server);
        } catch (...) {
            return nullptr;
        }
        return ModuleObject::adopt(object);
    };
}

ModuleSlots::ModuleSlots(const platform::SettingsStore& settings,
                         platform::DialogService& dialogs, ModuleFactory factory,
                         std::function<bool()> running)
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
        const std::string name = "External Module " + std::to_string(slot);
        set_progid(slot, QString::fromStdString(m_settings.get_setting(name, "OFF")));
        if (!m_present[i]) {
            retire(std::move(m_objects[i]));
            continue;
        }
        std::unique_ptr<ModuleObject> made;
        try {
            made = m_factory ? m_factory(m_progids[i]) : nullptr;
        } catch (...) {
        }
        if (!made) {
            m_dialogs.message_box(
                QStringLiteral("Could not establish connection with External Module %1.").arg(slot),
                platform::MsgStyle::error);
            continue;
        }
        retire(std::exchange(m_objects[i], std::move(made)));
        // Made during a run: it has missed this run's Start, so it starts now.
        if (running) call(slot, ModuleObject::objectinit);
    }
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
    const auto i = static_cast<std::size_t>(slot - 1);
    m_progids.at(i) = progid;
    m_present.at(i) = filled(progid);
}

bool ModuleSlots::module_present(int slot)
{
    return slot >= 1 && slot <= 5 && m_present[static_cast<std::size_t>(slot - 1)];
}

void ModuleSlots::objectrefresh(int slot)
{
    call(slot, ModuleObject::objectrefresh);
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

}  // namespace views
