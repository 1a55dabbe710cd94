/*
 * Shows what a run would do as a read-only table. The dialog takes its title and count line from
 * the preview once, when it is built, then hands the same preview to a model that the view asks
 * for cells as it paints them. The model keeps a reference and sends no change signals, so the
 * rows must stay as they are while the dialog is open.
 */
#include "preview_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qarn::gui {

namespace {

// Names are the file system's bytes, messages UTF-8: shown as the folder
// views show names.
QString Shown(const Text& text) {
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

PreviewModel::PreviewModel(const window::PreviewRows& preview, QObject* parent)
    : QAbstractTableModel(parent), preview_(preview) {}

int PreviewModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children: under a valid parent the answer is 0, as Qt expects of a table.
  return parent.isValid() ? 0 : static_cast<int>(preview_.rows.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::size(window::kPreviewColumns));
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The row is not range-checked here; it relies on indexes made within rowCount().
  const window::PreviewRow& row = preview_.rows[static_cast<std::size_t>(index.row())];
  // A long reason is cut at the column's edge; its tip shows it whole.
  if (role == Qt::ToolTipRole && index.column() == 2) {
    return Shown(window::PreviewOutcomeText(row));
  }
  // Must come after the tooltip case, which it would otherwise answer with nothing.
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0:
      return Shown(row.name);
    case 1:
      return Shown(row.subfolder);
    default:
      return Shown(window::PreviewOutcomeText(row));
  }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  // The orientation test above also keeps row numbers from being used as an index into the column
  // titles.
  return QString::fromLatin1(window::kPreviewColumns[section]);
}

PreviewDialog::PreviewDialog(const window::PreviewRows& preview, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("PreviewDialog"));
  setWindowTitle(Shown(window::PreviewTitle(preview)));
  auto* layout = new QVBoxLayout(this);

  counts = new QLabel(Shown(window::PreviewCountsText(preview)), this);
  counts->setObjectName(QStringLiteral("counts"));
  layout->addWidget(counts);

  rows = new QTableView(this);
  rows->setObjectName(QStringLiteral("rows"));
  // setModel() takes no ownership, so the view is made the model's parent and deletes it.
  rows->setModel(new PreviewModel(preview, rows));
  rows->setSelectionBehavior(QAbstractItemView::SelectRows);
  rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rows->setShowGrid(false);
  rows->setWordWrap(false);
  rows->verticalHeader()->hide();
  // Every row the height of one line, and widths set rather than measured:
  // measuring would read every row of a large folder.
  rows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  rows->verticalHeader()->setDefaultSectionSize(rows->fontMetrics().height() + 4);
  rows->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  rows->horizontalHeader()->setStretchLastSection(true);
  // Set after the model, since the header has no sections before. Of the 640 pixels, 370 go to
  // these two columns and the stretched last one gets what remains.
  rows->setColumnWidth(0, 240);
  rows->setColumnWidth(1, 130);
  layout->addWidget(rows, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role, so the button and Esc both end in reject().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  resize(640, 420);
}

}  // namespace qarn::gui
