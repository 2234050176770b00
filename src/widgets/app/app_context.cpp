/*
 * Creates the device at the first device() call and reuses it; after release() another call would
 * run the factory again.
 */
#include "widgets/app/app_context.h"

#include "base/device/gsm_device.h"

#include <utility>

DeviceProvider::DeviceProvider(Factory factory) : m_factory(std::move(factory)) {}

// Defaulted here because unique_ptr needs the complete GsmDevice to delete it.
DeviceProvider::~DeviceProvider() = default;

GsmDevice& DeviceProvider::device()
{
    if (!m_device)
        m_device = m_factory();
    return *m_device;
}

void DeviceProvider::release()
{
    m_device.reset();
}
