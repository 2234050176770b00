#include "app/commands.h"

#include "app/app_context.h"
#include "app/window_open.h"

// Each window that a command opens adds its include here ...

bool OpenWindowForCommand(int commandId, AppContext& context)
{
    (void)context;
    switch (commandId) {
    // ... and its case here, e.g.
    // case CommandId::Groups: OpenWindow<Data1>(context, "Data1", {true, true}); return true;
    default:
        break;
    }
    return false;
}
