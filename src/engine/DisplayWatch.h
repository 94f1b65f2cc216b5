// Ends the run promptly when the connection to the display is lost, instead of running on.
#pragma once
#include "core/IManager.h"

// From the moment the window exists; the log must outlive the run (the engine object does).
void WatchDisplayConnection(IEngineLog& log);
