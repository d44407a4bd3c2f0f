#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "common/result.h"

// What kind of failure an I/O error is; named as the error's debug form shows it.
enum class ErrorKind : std::uint8_t {
  NotFound,
  PermissionDenied,
  Interrupted,
  WouldBlock,
  OutOfMemory,
  ResourceBusy,
  AlreadyExists,
  NotADirectory,
  IsADirectory,
  InvalidInput,
  ExecutableFileBusy,
  FileTooLarge,
  StorageFull,
  ReadOnlyFilesystem,
  TooManyLinks,
  BrokenPipe,
  InvalidFilename,
  FilesystemLoop,
  QuotaExceeded,
  StaleNetworkFileHandle,
  Unsupported,
  WriteZero,
  InvalidData,
  UnexpectedEof,
  Other,
  Uncategorized,
};

std::string_view kind_name(ErrorKind kind);

// The kind an errno value from creating a file or writing a stream stands for.
ErrorKind kind_from_errno(int code);

// An I/O error in one of four shapes, each with its own debug form:
//   Os      Os { code: 32, kind: BrokenPipe, message: "Broken pipe" }
//   Simple  Error { kind: WriteZero, message: "failed to write whole buffer" }
//   Kind    Kind(NotFound)
//   Custom  Custom { kind: InvalidData, error: "stack is empty" }
struct IoError {
  enum class Shape : std::uint8_t { Os, Simple, Kind, Custom };

  Shape shape = Shape::Kind;
  ErrorKind kind = ErrorKind::Other;
  int code = 0;         // errno, for Os
  std::string message;  // fixed text for Simple, the wrapped error's text for Custom

  static IoError os(int code);
  static IoError simple(ErrorKind kind, std::string_view message);
  static IoError of_kind(ErrorKind kind);
  static IoError custom(ErrorKind kind, std::string_view message);

  // The structured form printed after "error: io error when listing tests: ".
  std::string debug() const;

  friend bool operator==(const IoError&, const IoError&) = default;
};

// A value or the I/O error that prevented it.
template <typename T = void>
using IoResult = Result<T, IoError>;

inline std::unexpected<IoError> io_failure(IoError error) {
  return std::unexpected<IoError>(std::move(error));
}
