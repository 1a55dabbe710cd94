// What happens when the user orders the folder: the checks, the question,
// the capture of the inputs, the run itself and the refresh of both views.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "order.h"

namespace qarn::gui {

class StatusLine;

/// What the run flow needs of the window.
class RunHost {
 public:
  virtual ~RunHost() = default;

  /// The tree's selected folder as exact bytes; nothing while none is.
  virtual std::optional<QByteArray> SelectedFolder() const = 0;
  virtual QString MaskText() const = 0;
  virtual QString AgeText() const = 0;
  virtual QString SortTypeText() const = 0;

  /// Captures the mask, the sort type and the folder for the run.
  virtual const OrderRequest& GetSortingParams() = 0;
  /// The age box's value, which cannot change while a run lasts.
  virtual std::int32_t OlderThan() const = 0;
  virtual RunEnvironment Environment() = 0;

  virtual StatusLine& Status() = 0;
  /// Off while a run lasts: the window takes no input then.
  virtual void SetInputEnabled(bool enabled) = 0;
  /// Reads the folder list afresh, then the tree from its selected folder.
  virtual void RefreshViews() = 0;
  /// The least time between two repaints during a run.
  virtual int RepaintIntervalMs() const = 0;
};

/// The Order button and "Execute order". A failure inside the run ends it in
/// the standard error box, with the views left as they were.
void ExecuteOrder(RunHost& host);

/// The warning after a run in which `count` files did not move.
QString NotMovedText(int count);

}  // namespace qarn::gui
