#pragma once

#include <memory>

class GsmDevice;

// The real device object: our AT engine over the serial line.
std::unique_ptr<GsmDevice> CreateSerialGsmDevice();
