#include "file_system.h"

namespace qarn {

namespace {

OpResult Unsupported() { return {Status::Unsupported, QARN_T("Operation not supported")}; }

}  // namespace

OpResult FileSystem::ListFolder(const Text& /*path*/, ListScope /*scope*/,
                                const EntryVisitor& /*visit*/) {
  return Unsupported();
}

std::optional<FileIdentity> LastingIdentityOf(FileSystem& fileSystem, const Text& path) {
  if (!fileSystem.KeepsFileNumbers(path)) return std::nullopt;
  return fileSystem.IdentityOf(path);
}

OpResult FileSystem::MoveEntry(const Text& /*from*/, const Text& /*to*/) { return Unsupported(); }

}  // namespace qarn
