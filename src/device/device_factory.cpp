/*
 * Chooses the device at compile time: AtGsmDevice when its header is found, otherwise null, which
 * callers must expect.
 */
#include "device/device_factory.h"

#include "device/gsm_device.h"

#if __has_include("device/at_gsm_device.h")
#include "device/at_gsm_device.h"
#define PELLORA_HAVE_AT_ENGINE 1
#endif

std::unique_ptr<GsmDevice> CreateSerialGsmDevice(Dialogs* dialogs)
{
#ifdef PELLORA_HAVE_AT_ENGINE
    return std::make_unique<AtGsmDevice>(dialogs);
#else
    (void)dialogs;
    return nullptr;
#endif
}
