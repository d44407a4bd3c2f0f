/*
 * Pins the debug text of an I/O error in each way it can be built, and the mapping from errno
 * values to kinds that the operating system form relies on. The texts are compared whole, so a
 * change in spacing, field order or wording fails here.
 */
#include "common/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(IoErrorTest, DebugFormOfEachShape) {
  // The code and message are those of Linux; the kind is derived from the code.
  EXPECT_EQ(IoError::os(EPIPE).debug(), R"(Os { code: 32, kind: BrokenPipe, message: "Broken pipe" })");
  EXPECT_EQ(IoError::os(ENOSPC).debug(),
            R"(Os { code: 28, kind: StorageFull, message: "No space left on device" })");
  EXPECT_EQ(IoError::simple(ErrorKind::WriteZero, "failed to write whole buffer").debug(),
            R"(Error { kind: WriteZero, message: "failed to write whole buffer" })");
  // With no message to show, only the kind is printed.
  EXPECT_EQ(IoError::of_kind(ErrorKind::NotFound).debug(), "Kind(NotFound)");
  EXPECT_EQ(IoError::custom(ErrorKind::InvalidData, "stack is empty").debug(),
            R"(Custom { kind: InvalidData, error: "stack is empty" })");
}

TEST(IoErrorTest, MessagesAreEscapedAsQuotedStrings) {
  // The input holds a real quote, backslash and newline; the raw string expects each as two
  // characters, a backslash and its letter or sign.
  EXPECT_EQ(IoError::custom(ErrorKind::InvalidData, "say \"hi\"\\\n").debug(),
            R"(Custom { kind: InvalidData, error: "say \"hi\"\\\n" })");
}

TEST(IoErrorTest, ErrnoKinds) {
  // Several codes may share a kind, as EPERM and EACCES do, and the last rows cover codes that
  // have no kind of their own.
  const std::pair<int, const char*> table[] = {
      {EPERM, "PermissionDenied"},   {EACCES, "PermissionDenied"},
      {ENOENT, "NotFound"},          {EINTR, "Interrupted"},
      {EAGAIN, "WouldBlock"},        {ENOMEM, "OutOfMemory"},
      {EBUSY, "ResourceBusy"},       {EEXIST, "AlreadyExists"},
      {ENOTDIR, "NotADirectory"},    {EISDIR, "IsADirectory"},
      {EINVAL, "InvalidInput"},      {ETXTBSY, "ExecutableFileBusy"},
      {EFBIG, "FileTooLarge"},       {ENOSPC, "StorageFull"},
      {EROFS, "ReadOnlyFilesystem"}, {EMLINK, "TooManyLinks"},
      {EPIPE, "BrokenPipe"},         {ENAMETOOLONG, "InvalidFilename"},
      {ELOOP, "FilesystemLoop"},     {EDQUOT, "QuotaExceeded"},
      {ESTALE, "StaleNetworkFileHandle"}, {ENOSYS, "Unsupported"},
      {EOPNOTSUPP, "Unsupported"},   {EXDEV, "Uncategorized"},
      {E2BIG, "Uncategorized"},
  };
  for (const auto& [code, name] : table) {
    EXPECT_EQ(kind_name(kind_from_errno(code)), name) << "errno " << code;
  }
  EXPECT_EQ(IoError::os(ENOENT).debug(),
            R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })");
  // An uncategorized error still keeps its code and message, so nothing is lost for the reader.
  EXPECT_EQ(IoError::os(EXDEV).debug(),
            R"(Os { code: 18, kind: Uncategorized, message: "Invalid cross-device link" })");
}
