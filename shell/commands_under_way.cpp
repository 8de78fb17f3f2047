/*
 * Counts the live holds on their CommandsUnderWay and signals all_ended when the last one is
 * destroyed.
 */
#include "shell/commands_under_way.h"

namespace shell {

CommandsUnderWay::Hold::Hold(CommandsUnderWay& commands) : m_commands(commands)
{
    ++m_commands.m_count;
}

CommandsUnderWay::Hold::~Hold()
{
    if (--m_commands.m_count == 0) emit m_commands.all_ended();
}

}   // namespace shell
