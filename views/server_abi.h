#pragma once

#include "views/module_abi.h"

namespace views {

class Server;

// The host table handed to in-process modules; valid while server lives.
corvantis_server make_server_table(Server& server);

}   // namespace views
