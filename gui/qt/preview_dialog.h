// The preview dialog: what a run would do with each file, in a list over the
// core's rows (a model of its own, so that a folder of 100,000 files opens at
// once: only the rows in sight are ever turned into texts), the counts in a
// line above it, and a Close button; Esc closes it too.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include "preview_rows.h"

class QLabel;
class QTableView;

namespace qarn::gui {

class PreviewModel final : public QAbstractTableModel {
 public:
  PreviewModel(const window::PreviewRows& preview, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const window::PreviewRows& preview_;
};

class PreviewDialog final : public QDialog {
 public:
  /// Shows `preview`, which must outlive the dialog.
  PreviewDialog(const window::PreviewRows& preview, QWidget* parent);

  QLabel* counts;
  QTableView* rows;
};

}  // namespace qarn::gui
