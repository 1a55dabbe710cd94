// The folder context-menu entry on Linux: per-user files, one per file
// manager or format (see linux_entry_files.h), four whole files under
// $XDG_DATA_HOME and Quarrin's action inside Thunar's uca.xml under
// $XDG_CONFIG_HOME.
#pragma once

#include <string>
#include <vector>

#include "context_menu.h"

namespace qarn::gui {

class XdgContextMenuStore : public ContextMenuStore {
 public:
  /// The parts, in the order they are written. Thunar's comes first: it is
  /// the one a file of the user's can refuse (a uca.xml that is not XML),
  /// and then nothing else has been written.
  enum Part : std::size_t { kThunar, kDolphin, kNautilus, kNemo, kFileManagerActions, kPartCount };

  /// `dataHome` and `configHome` are the folders the files go under; empty
  /// when unknown, which makes the store, or Thunar's part, unreachable.
  /// `configDirs` are searched for the system's uca.xml, which a user's new
  /// one starts from, as Thunar's own first save would.
  XdgContextMenuStore(std::string dataHome, std::string configHome,
                      std::vector<std::string> configDirs = {});

  /// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, as
  /// the XDG Base Directory rules say; empty when neither can be had.
  static std::string DataHomeFromEnvironment();
  /// $XDG_CONFIG_HOME, else $HOME/.config, by the same rules.
  static std::string ConfigHomeFromEnvironment();
  /// The absolute paths in $XDG_CONFIG_DIRS, else /etc/xdg.
  static std::vector<std::string> ConfigDirsFromEnvironment();

  /// The file of a part: Thunar/uca.xml under the config home;
  /// kio/servicemenus/quarrin.desktop, nautilus/scripts/Quarrin...,
  /// nemo/actions/quarrin.nemo_action or file-manager/actions/quarrin.desktop
  /// under the data home.
  std::string FileOf(Part part) const;

  Result PartsFor(const Text& program, std::vector<Text>& parts) const override;
  /// Present while Dolphin's file exists. Thunar's part is Quarrin's action
  /// alone; a uca.xml that cannot be read as XML counts as not holding it.
  StoredEntry Read() override;
  Result WritePart(std::size_t index, const Text& text) override;
  Result Remove() override;
  /// The file managers the entry is made for, by name.
  Text AddedText() const override;
  Text RemovedText() const override;

 private:
  /// The system's uca.xml, when one can be read as XML; empty otherwise.
  std::string SystemThunarActions() const;
  Result WriteThunarAction(const std::string& action);
  Result RemoveThunarAction();

  std::string dataHome_;
  std::string configHome_;
  std::vector<std::string> configDirs_;
};

}  // namespace qarn::gui
