// The file dialogs of the settings files. Every dialog goes through
// FileDialog::Execute, so tests can pick a file themselves.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qarn::gui {

class FileDialog : public QObject {
  Q_OBJECT

 public:
  enum class Mode { Save, Open };

  struct Settings {
    Mode mode = Mode::Open;
    QString title;
    QString filter;         // in Qt's form: "Ini Files (*.ini)"
    QString defaultSuffix;  // appended to a name typed without one
    QString fileName;       // proposed: at first the given name, then the file last chosen
  };

  using Handler = std::function<std::optional<QString>(const Settings&)>;

  FileDialog(Settings settings, QObject* parent);

  const Settings& settings() const { return settings_; }

  /// Shows the dialog; the chosen file's path, or nothing when cancelled.
  /// The dialog proposes the chosen file the next time, while the program
  /// runs.
  std::optional<QString> Execute(QWidget* parent);

  /// While a handler is set, it answers every dialog in place of a person.
  static void SetHandler(Handler handler);

 private:
  std::optional<QString> Show(QWidget* parent) const;

  Settings settings_;
};

}  // namespace qarn::gui
