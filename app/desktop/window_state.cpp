#include "app/desktop/window_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace app::desktop {

namespace {

// Keys made of outside text (paths, view ids) as hex: they can never form
// groups or other keys of their own.
QString HexKey(const std::string& text) { return QString::fromLatin1(QByteArray::fromStdString(text).toHex()); }

QString WidthsText(const std::map<std::string, int>& widths) {
  QStringList parts;
  for (const auto& [key, width] : widths) parts << QString("%1=%2").arg(QString::fromStdString(key)).arg(width);
  return parts.join(';');
}

std::map<std::string, int> ParseWidths(const QString& text) {
  std::map<std::string, int> widths;
  for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
    const QString key = part.section('=', 0, 0).trimmed();
    bool ok = false;
    const int width = part.section('=', 1).toInt(&ok);
    if (ok && !key.isEmpty() && width > 0 && width < 10000) widths[key.toStdString()] = width;
  }
  return widths;
}

}  // namespace

WindowState::WindowState(const std::string& base, const std::string& user) {
  QFileInfo info(QString::fromStdString(base));
  base_ = info.absoluteFilePath();
  user_ = QString::fromStdString(user).toLower();
  const QByteArray key = (base_ + '\n' + user_).toUtf8();
  group_ = "file-" + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20));
}

QString WindowState::FilePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("papyrel/desktop.ini");
}

WindowStateValues WindowState::Load() const {
  QSettings settings(FilePath(), QSettings::IniFormat);
  settings.beginGroup(group_);
  WindowStateValues values;
  values.geometry = settings.value("geometry").toByteArray();
  values.bars = settings.value("bars").toByteArray();
  values.splitter = settings.value("splitter").toByteArray();
  values.lastView = settings.value("lastView").toString().toStdString();
  values.documents = settings.value("documents").toStringList();
  return values;
}

void WindowState::Save(const WindowStateValues& values) {
  QSettings settings(FilePath(), QSettings::IniFormat);
  settings.beginGroup(group_);
  settings.setValue("file", base_);
  settings.setValue("user", user_);
  settings.setValue("geometry", values.geometry);
  settings.setValue("bars", values.bars);
  settings.setValue("splitter", values.splitter);
  settings.setValue("lastView", QString::fromStdString(values.lastView));
  settings.setValue("documents", values.documents);
}

std::optional<window_ui::TabLayout> WindowState::LoadLayout(const std::string& viewId) const {
  QSettings settings(FilePath(), QSettings::IniFormat);
  settings.beginGroup(group_);
  settings.beginGroup("view-" + HexKey(viewId));
  if (!settings.contains("widths") && !settings.contains("columns") && !settings.contains("sort")) return std::nullopt;
  window_ui::TabLayout layout;
  layout.columns = settings.value("columns").toString().toStdString();
  layout.widths = ParseWidths(settings.value("widths").toString());
  layout.sort = settings.value("sort").toString().toStdString();
  return layout;
}

void WindowState::SaveLayout(const std::string& viewId, const window_ui::TabLayout& layout) {
  QSettings settings(FilePath(), QSettings::IniFormat);
  settings.beginGroup(group_);
  settings.beginGroup("view-" + HexKey(viewId));
  settings.setValue("columns", QString::fromStdString(layout.columns));
  settings.setValue("widths", WidthsText(layout.widths));
  if (layout.sort.empty()) settings.remove("sort");
  else settings.setValue("sort", QString::fromStdString(layout.sort));
}

}  // namespace app::desktop
