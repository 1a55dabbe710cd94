/*
 * Gives the answers of file systems and folders that do not override the optional calls: listing
 * and moving by path fail as Unsupported, and a preview rests on the folder's own Look and on what
 * the caller says about taken names.
 */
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

EntryFacts Folder::Inspect(const Text& relativePath) {
  EntryFacts facts;
  // Links are followed here, so the kind is never Link, and the fields besides kind and error keep
  // their defaults.
  switch (Look(relativePath, true, facts.error)) {
    case PathKind::Missing:
      facts.kind = EntryFacts::Kind::Missing;
      break;
    case PathKind::Directory:
      facts.kind = EntryFacts::Kind::Directory;
      break;
    case PathKind::Other:
      facts.kind = EntryFacts::Kind::Other;
      break;
    case PathKind::Unknown:
      facts.kind = EntryFacts::Kind::Unknown;
      break;
  }
  return facts;
}

OpResult Folder::ForeseeMove(TextView /*name*/, const Text* /*into*/, bool nameTaken) {
  return nameTaken ? RefusalResult(Refusal::NameTaken) : OpResult{};
}

// The result is a view into the characters of `target`, which must outlive it.
TextView SiblingOfLink(TextView target) {
  const TChar dotSlash[] = {QARN_T('.'), kSeparator};
  const TextView prefix(dotSlash, 2);
  // Repeated prefixes and doubled separators go too: with "/" as the separator, ".//./a" becomes
  // "./a" and then "a".
  while (target.substr(0, 2) == prefix) {
    target.remove_prefix(2);
    while (!target.empty() && target.front() == kSeparator) target.remove_prefix(1);
  }
  if (target.empty() || target == QARN_T(".") || target == QARN_T("..") ||
      target.find(kSeparator) != TextView::npos) {
    return {};
  }
  return target;
}

OpResult FileSystem::MoveEntry(const Text& /*from*/, const Text& /*to*/) { return Unsupported(); }

}  // namespace qarn
