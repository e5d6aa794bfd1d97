// SPDX-License-Identifier: MIT
// Serial lines: the settings of a device name such as "COM1:9600,N,8,1".
#include "platform/windows/platform.h"

namespace brindlex::platform::windows {

// The line's own state is read first and then edited, so a speed, data bits or stop bits of 0, and
// a parity other than N, E or O, leave what the line had.
Condition ApplySerialSettings(HANDLE line, const SerialSettings& settings,
                              std::optional<SerialState>* saved) {
  SerialState before;
  before.control.DCBlength = sizeof before.control;
  if (win32::GetCommState(line, &before.control) == 0) return Condition::kOk;  // no serial line
  if (win32::GetCommTimeouts(line, &before.timeouts) == 0) return Condition::kIoError;

  DCB control = before.control;
  if (settings.speed != 0) control.BaudRate = static_cast<DWORD>(settings.speed);
  if (settings.parity == 'N') control.Parity = NOPARITY;
  if (settings.parity == 'E') control.Parity = EVENPARITY;
  if (settings.parity == 'O') control.Parity = ODDPARITY;
  // Parity checking follows the parity in force, including one that the settings left alone.
  control.fParity = control.Parity == NOPARITY ? FALSE : TRUE;
  if (settings.data_bits != 0) control.ByteSize = static_cast<BYTE>(settings.data_bits);
  if (settings.stop_bits == 1) control.StopBits = ONESTOPBIT;
  if (settings.stop_bits == 2) control.StopBits = TWOSTOPBITS;
  // Neither carrier nor the modem's other lines hold a transfer back.
  control.fBinary = TRUE;
  control.fOutxCtsFlow = FALSE;
  control.fOutxDsrFlow = FALSE;
  control.fDsrSensitivity = FALSE;
  control.fOutX = FALSE;
  control.fInX = FALSE;
  control.fDtrControl = DTR_CONTROL_ENABLE;
  control.fRtsControl = RTS_CONTROL_ENABLE;
  // A read returns as soon as a byte is there, and waits for one only.
  COMMTIMEOUTS timeouts{};
  // The timeouts are tried only once the control block is in. A failure of either puts both back,
  // and *saved stays as the caller passed it.
  if (win32::SetCommState(line, &control) == 0 || win32::SetCommTimeouts(line, &timeouts) == 0) {
    RestoreSerialLine(line, before);
    return Condition::kIoError;
  }
  *saved = before;
  return Condition::kOk;
}

// Works on copies because the Win32 calls take pointers to non-const. Their results are dropped:
// the two calls are independent, and the second is made even when the first fails.
void RestoreSerialLine(HANDLE line, const SerialState& saved) {
  DCB control = saved.control;
  COMMTIMEOUTS timeouts = saved.timeouts;
  win32::SetCommState(line, &control);
  win32::SetCommTimeouts(line, &timeouts);
}

Condition WindowsPlatform::ConfigureSerialLine(Handle handle, const SerialSettings& settings) {
  OpenHandle* open = Find(handle);
  if (open == nullptr) return Condition::kIoError;
  // A second configuration starts from the line's original state, not from the first one's result:
  // after a speed of 9600, settings with speed 0 get the line's own speed again.
  if (open->saved_serial) RestoreSerialLine(open->handle.get(), *open->saved_serial);
  std::optional<SerialState> saved;
  const Condition applied = ApplySerialSettings(open->handle.get(), settings, &saved);
  // Only the first saved state is kept, so later configurations cannot replace the original.
  if (applied == Condition::kOk && saved && !open->saved_serial) open->saved_serial = saved;
  return applied;
}

}  // namespace brindlex::platform::windows
