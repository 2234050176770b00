#pragma once

#include "widgets/app/command_ids.h"

struct AppContext;

// Opens the window of a window command, each with its frame. Returns false
// for an id that opens no window (help, web site, exit, unknown ids).
bool OpenWindowForCommand(int commandId, AppContext& context);
