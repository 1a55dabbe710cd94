// The folder context-menu entry on Linux: three per-user files under
// $XDG_DATA_HOME, one per file manager (see linux_entry_files.h).
#pragma once

#include <string>

#include "context_menu.h"

namespace qarn::gui {

class XdgContextMenuStore : public ContextMenuStore {
 public:
  /// The parts, in this order.
  enum Part : std::size_t { kDolphin, kNautilus, kNemo, kPartCount };

  /// `dataHome` is the folder the files go under; empty when it is unknown,
  /// which makes the store unreachable.
  explicit XdgContextMenuStore(std::string dataHome);

  /// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, as
  /// the XDG Base Directory rules say; empty when neither can be had.
  static std::string DataHomeFromEnvironment();

  /// The file of a part: kio/servicemenus/quarrin.desktop,
  /// nautilus/scripts/Quarrin... or nemo/actions/quarrin.nemo_action.
  std::string FileOf(Part part) const;

  Result PartsFor(const Text& program, std::vector<Text>& parts) const override;
  /// Present while Dolphin's file exists.
  StoredEntry Read() override;
  Result WritePart(std::size_t index, const Text& text) override;
  Result Remove() override;
  /// The file managers the entry is made for, by name.
  Text AddedText() const override;
  Text RemovedText() const override;

 private:
  std::string dataHome_;
};

}  // namespace qarn::gui
