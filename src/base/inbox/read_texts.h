#pragma once

#include "base/app/error_record.h"

#include <QString>

#include <exception>

// Texts the two readers of the device's message list share.

// "Total Messages: n"; when some messages could not be dealt with, followed
// by how many and that they stay on the device, e.g.
// "Total Messages: 3 (1 Could Not Be Stored, Left On The Device)".
QString MessagesCountText(int count, int failed, const QString& failedVerb);

// The status of a reading ended by an error: the lead text and the error's
// description.
QString ErrorEndText(const QString& lead, const ErrorRecord& error);

// The record of a caught failure (an AppError's own, else its text).
ErrorRecord ErrorRecordOf(const std::exception& error);

class GsmDevice;

// A reader's status when the device's line went away (GsmDevice::LineGone):
// "Cant Connect To Device Please Check Your Connection: " and the device's
// account of it, which says that the device is gone.
QString DeviceGoneText(const GsmDevice& device);
