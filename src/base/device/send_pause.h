#pragma once

class GsmDevice;
class OperationState;

// The pause between two messages (the device's SendDelay), spent in the
// event loop between device calls, never inside one: the windows stay
// usable and Stop is seen at once.
//
// Waits until SendDelay has passed since the device's last message ended
// (at once when none was sent yet, or the delay has passed already),
// yielding through YieldToEvents all the while. Returns whether the
// operation may go on: false as soon as its window is closing or the
// program is ending (the pause is then cut short). Callers call it before
// every message of a session; the first one of a quiet device costs one
// yield.
bool PauseBetweenMessages(const GsmDevice& device, const OperationState& operation);
