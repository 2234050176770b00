#pragma once

#include <memory>

class Dialogs;
class GsmDevice;

// The real device object: our AT engine over the serial line.
std::unique_ptr<GsmDevice> CreateSerialGsmDevice(Dialogs* dialogs);
