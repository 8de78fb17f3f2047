#include "shell/options.h"

#include "core/machine.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"

namespace shell {

namespace {
QString text_setting(const platform::SettingsStore& s, const char* name, const QString& dflt)
{
    return QString::fromLatin1(s.get_setting(name, dflt.toLatin1().toStdString()));
}

int rounded_text_setting(const platform::SettingsStore& s, const char* name, const char* dflt)
{
    const std::string t = s.get_setting(name, dflt);
    return platform::rounded_int(platform::leading_number(t));
}
}  // namespace

int load_main_settings(const platform::SettingsStore& s, const QString& data_folder,
                       Options& o, core::Machine& m, OptionChecks& c)
{
    auto on_off = [&](const char* name, const char* dflt, bool& check) {
        const QString v = text_setting(s, name, QString::fromLatin1(dflt));
        check = v == QStringLiteral("ON");
        return v;
    };
    auto one_zero = [&](const char* name, int dflt, bool& check) {
        const int v = s.get_setting_long(name, dflt);
        check = v == 1;
        return v;
    };
    o.last_path = text_setting(s, "Last Path", data_folder);
    o.opt_logging = on_off("Enable Logging", "OFF", c.enable_logging) == QStringLiteral("ON");
    m.opt_halt_stops = on_off("HALT Stops Simulation", "ON", c.halt_stops) == QStringLiteral("ON");
    const QString off = QStringLiteral("OFF"), on = QStringLiteral("ON");
    m.opt_ff_defaults = on_off("FF Power On Defaults", "ON", c.ff_defaults) != off;
    o.opt_refresh_memory =
        on_off("Refresh Memory Editor", "ON", c.refresh_memory) == QStringLiteral("ON");
    o.opt_show_ascii = one_zero("Show ASCII Characters", 1, c.show_ascii);
    o.opt_refresh_breakpoints =
        on_off("Refresh Breakpoints Manager", "ON", c.refresh_breakpoints) == QStringLiteral("ON");
    o.opt_save_positions = on_off("Save Positions", "ON", c.save_positions) != off;
    m.opt_unofficial = one_zero("Enable Unofficial Instructions", 0, c.unofficial);
    o.opt_prompt_in = on_off("Prompt Before IN", "ON", c.prompt_in) == QStringLiteral("ON");
    o.opt_log_io = on_off("Log IN And OUT", "OFF", c.log_io) == QStringLiteral("ON");
    o.opt_confirmations = on_off("Show Confirmations", "OFF", c.confirmations) == on;
    o.opt_save_on_top = rounded_text_setting(s, "Save Always On Top", "1");
    c.save_on_top = o.opt_save_on_top == 1;
    o.next_basic_rate = s.get_setting_long("Run To Next BASIC Statement Simulation Rate", 2);
    o.opt_basic_tracking = one_zero("Basic Program Tracking", 1, c.basic_tracking);
    m.clock_mhz = static_cast<float>(
        platform::leading_number(s.get_setting("Clock Frequency", "4")));
    o.start_address = rounded_text_setting(s, "Starting Address", "0");
    o.obj_load_offset = s.get_setting_long("Offset Address For OBJ Files Loading", 0);
    return rounded_text_setting(s, "Simulation Rate", "4");
}

}  // namespace shell
