// What the step sequence calls outside the run control goes to the windows,
// editors and modules that joined through the context, or nowhere.
#include "shell/basic_map.h"
#include "shell/run_control.h"

namespace shell {

namespace {
// Returns the context's step_calls when one is set, else the fallback `none`, so every forwarder
// below always has an object to call.
StepCalls& windows(AppContext& ctx, StepCalls& none)
{
    return ctx.services.step_calls ? *ctx.services.step_calls : none;
}
}  // namespace

// Each forwarder looks the target up anew on every call, so step_calls set in or cleared from the
// context takes effect at the next call.
void RunControl::logadd(const std::string& record)
{
    windows(m_ctx, m_no_windows).logadd(record);
}

void RunControl::refreshwatch()
{
    windows(m_ctx, m_no_windows).refreshwatch();
}

// Unlike the others, the BASIC map comes from the context's basic_map function rather than from
// step_calls, and is null while that function is unset.
const BasicMap* RunControl::basic_map()
{
    return m_ctx.services.basic_map ? m_ctx.services.basic_map() : nullptr;
}

bool RunControl::asm_tracking_valid()
{
    return windows(m_ctx, m_no_windows).asm_tracking_valid();
}

int RunControl::asm_line_of_address(std::uint16_t address)
{
    return windows(m_ctx, m_no_windows).asm_line_of_address(address);
}

int RunControl::asm_row_of_address(std::uint16_t address)
{
    return windows(m_ctx, m_no_windows).asm_row_of_address(address);
}

std::span<const int> RunControl::asm_break_addrs()
{
    return windows(m_ctx, m_no_windows).asm_break_addrs();
}

void RunControl::marks_set(std::uint16_t address)
{
    windows(m_ctx, m_no_windows).marks_set(address);
}

void RunControl::marks_set_next(std::uint16_t address)
{
    windows(m_ctx, m_no_windows).marks_set_next(address);
}

int RunControl::hit_line(int pane)
{
    return windows(m_ctx, m_no_windows).hit_line(pane);
}

void RunControl::clear_hit_line(int pane)
{
    windows(m_ctx, m_no_windows).clear_hit_line(pane);
}

void RunControl::scroll_to_line(int pane, int line)
{
    windows(m_ctx, m_no_windows).scroll_to_line(pane, line);
}

void RunControl::show_hit_line(int pane, int line)
{
    windows(m_ctx, m_no_windows).show_hit_line(pane, line);
}

void RunControl::drawlines()
{
    windows(m_ctx, m_no_windows).drawlines();
}

// The form number is passed on to memorijaprint as given, with no check here.
void RunControl::memorijaprint(int form)
{
    windows(m_ctx, m_no_windows).memorijaprint(form);
}

void RunControl::ioprint()
{
    windows(m_ctx, m_no_windows).ioprint();
}

void RunControl::watchvariableswriteaccess()
{
    windows(m_ctx, m_no_windows).watchvariableswriteaccess();
}

std::span<const int> RunControl::basic_break_addrs()
{
    return windows(m_ctx, m_no_windows).basic_break_addrs();
}

void RunControl::markline(int line)
{
    windows(m_ctx, m_no_windows).markline(line);
}

bool RunControl::module_present(int slot)
{
    return windows(m_ctx, m_no_windows).module_present(slot);
}

// Slot numbers go through unchecked; which slots exist is left to the receiving object.
void RunControl::objectrefresh(int slot)
{
    windows(m_ctx, m_no_windows).objectrefresh(slot);
}

}  // namespace shell
