// Status codes of the codec platform. Ok (0) is success; every other value is a failure.
#pragma once

namespace codec {

enum class Status : int {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
};

// A short English name of the status, for test output and diagnostics.
const char* StatusName(Status status);

}  // namespace codec
