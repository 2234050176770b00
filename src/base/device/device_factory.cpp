#include "base/device/device_factory.h"

#include "base/device/at_gsm_device.h"

std::unique_ptr<GsmDevice> CreateSerialGsmDevice()
{
    return std::make_unique<AtGsmDevice>();
}
