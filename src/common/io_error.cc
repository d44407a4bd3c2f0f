/*
 * Builds I/O errors and prints their debug form. A failed system call's errno enters through
 * IoError::os, which derives the kind with kind_from_errno, while the other factories take the
 * kind from the caller. The factory fixes the shape, and debug() later picks the layout by it and
 * spells the kind through kind_name.
 */
#include "common/io_error.h"

#include <cerrno>
#include <cstring>

#include "common/quote.h"

std::string_view kind_name(ErrorKind kind) {
  // There is no default case, so compilers that check enum switches can point out a kind added
  // without a name.
  switch (kind) {
    case ErrorKind::NotFound: return "NotFound";
    case ErrorKind::PermissionDenied: return "PermissionDenied";
    case ErrorKind::Interrupted: return "Interrupted";
    case ErrorKind::WouldBlock: return "WouldBlock";
    case ErrorKind::OutOfMemory: return "OutOfMemory";
    case ErrorKind::ResourceBusy: return "ResourceBusy";
    case ErrorKind::AlreadyExists: return "AlreadyExists";
    case ErrorKind::NotADirectory: return "NotADirectory";
    case ErrorKind::IsADirectory: return "IsADirectory";
    case ErrorKind::InvalidInput: return "InvalidInput";
    case ErrorKind::ExecutableFileBusy: return "ExecutableFileBusy";
    case ErrorKind::FileTooLarge: return "FileTooLarge";
    case ErrorKind::StorageFull: return "StorageFull";
    case ErrorKind::ReadOnlyFilesystem: return "ReadOnlyFilesystem";
    case ErrorKind::TooManyLinks: return "TooManyLinks";
    case ErrorKind::BrokenPipe: return "BrokenPipe";
    case ErrorKind::InvalidFilename: return "InvalidFilename";
    case ErrorKind::FilesystemLoop: return "FilesystemLoop";
    case ErrorKind::QuotaExceeded: return "QuotaExceeded";
    case ErrorKind::StaleNetworkFileHandle: return "StaleNetworkFileHandle";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::WriteZero: return "WriteZero";
    case ErrorKind::InvalidData: return "InvalidData";
    case ErrorKind::UnexpectedEof: return "UnexpectedEof";
    case ErrorKind::Other: return "Other";
    case ErrorKind::Uncategorized: return "Uncategorized";
  }
  // Reached only when kind holds a value outside the enumerators.
  return "Uncategorized";
}

ErrorKind kind_from_errno(int code) {
  switch (code) {
    case EPERM:
    case EACCES: return ErrorKind::PermissionDenied;
    case ENOENT: return ErrorKind::NotFound;
    case EINTR: return ErrorKind::Interrupted;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so a second case label for it would not
    // compile.
    case EAGAIN: return ErrorKind::WouldBlock;
    case ENOMEM: return ErrorKind::OutOfMemory;
    case EBUSY: return ErrorKind::ResourceBusy;
    case EEXIST: return ErrorKind::AlreadyExists;
    case ENOTDIR: return ErrorKind::NotADirectory;
    case EISDIR: return ErrorKind::IsADirectory;
    case EINVAL: return ErrorKind::InvalidInput;
    case ETXTBSY: return ErrorKind::ExecutableFileBusy;
    case EFBIG: return ErrorKind::FileTooLarge;
    case ENOSPC: return ErrorKind::StorageFull;
    case EROFS: return ErrorKind::ReadOnlyFilesystem;
    case EMLINK: return ErrorKind::TooManyLinks;
    case EPIPE: return ErrorKind::BrokenPipe;
    case ENAMETOOLONG: return ErrorKind::InvalidFilename;
    case ELOOP: return ErrorKind::FilesystemLoop;
    case EDQUOT: return ErrorKind::QuotaExceeded;
    case ESTALE: return ErrorKind::StaleNetworkFileHandle;
    case ENOSYS:
    case EOPNOTSUPP: return ErrorKind::Unsupported;
    // An unlisted errno loses only its kind; os() still keeps the number in code.
    default: return ErrorKind::Uncategorized;
  }
}

IoError IoError::os(int code) {
  // The message stays empty because debug() looks the system's text up from code, so two errors
  // with the same errno compare equal.
  return IoError{Shape::Os, kind_from_errno(code), code, {}};
}

IoError IoError::simple(ErrorKind kind, std::string_view message) {
  return IoError{Shape::Simple, kind, 0, std::string(message)};
}

IoError IoError::of_kind(ErrorKind kind) { return IoError{Shape::Kind, kind, 0, {}}; }

// Differs from simple() just in the shape, which makes debug() label the text "error" instead of
// "message" and keeps the two unequal under ==.
IoError IoError::custom(ErrorKind kind, std::string_view message) {
  return IoError{Shape::Custom, kind, 0, std::string(message)};
}

std::string IoError::debug() const {
  std::string out;
  switch (shape) {
    case Shape::Os: {
      char buffer[256];
      // The GNU strerror_r returns the text, which need not be in our buffer.
      const char* text = strerror_r(code, buffer, sizeof buffer);
      out += "Os { code: ";
      out += std::to_string(code);
      out += ", kind: ";
      out += kind_name(kind);
      out += ", message: ";
      out += quote_debug(text);
      out += " }";
      break;
    }
    case Shape::Simple:
      out += "Error { kind: ";
      out += kind_name(kind);
      out += ", message: ";
      // A message a"b comes out as "a\"b", so a quote inside the text does not end the field
      // early.
      out += quote_debug(message);
      out += " }";
      break;
    case Shape::Kind:
      // This shape carries neither text nor errno, so the kind is all there is to print.
      out += "Kind(";
      out += kind_name(kind);
      out += ")";
      break;
    case Shape::Custom:
      out += "Custom { kind: ";
      out += kind_name(kind);
      out += ", error: ";
      out += quote_debug(message);
      out += " }";
      break;
  }
  return out;
}
