// Ends the run promptly when the connection to the display is lost, instead of running on.
#pragma once
#include "core/IManager.h"

// From the moment the window exists. The engine object hands in null when it goes: the library
// keeps the connection open until the process exits, and a loss then must not reach a freed log.
void WatchDisplayConnection(IEngineLog* log);
