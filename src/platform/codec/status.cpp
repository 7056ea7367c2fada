#include "platform/codec/status.h"

namespace codec {

const char* StatusName(Status status) {
  switch (status) {
    case Status::Ok: return "Ok";
    case Status::GenericError: return "GenericError";
    case Status::InvalidParameter: return "InvalidParameter";
    case Status::OutOfMemory: return "OutOfMemory";
    case Status::ObjectBusy: return "ObjectBusy";
    case Status::InsufficientBuffer: return "InsufficientBuffer";
    case Status::NotImplemented: return "NotImplemented";
    case Status::Win32Error: return "Win32Error";
    case Status::WrongState: return "WrongState";
    case Status::Aborted: return "Aborted";
    case Status::FileNotFound: return "FileNotFound";
    case Status::ValueOverflow: return "ValueOverflow";
    case Status::AccessDenied: return "AccessDenied";
    case Status::UnknownImageFormat: return "UnknownImageFormat";
  }
  return "UnknownStatus";
}

}  // namespace codec
