// Placeholder until the codec lands.
#include "device/pdu.h"

namespace pdu {
bool WapPushLengthOk(const QString&, const QString&, const QString&) { return true; }
}
