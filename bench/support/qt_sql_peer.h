#pragma once
// The Qt peer of the issue grids: Qt's own QTableView over a QSqlQueryModel
// on SQLite, running the "My Outstanding Issues" query (the same WHERE and
// ORDER BY as the view's filter and sort) over the generated issues, with
// its first rows painted offscreen. Header only: the support library does
// not link Qt.

#include <QImage>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace bench {

// Opens the SQLite file under its own connection name for the length of the
// object.
class QtSqlConnection {
 public:
  QtSqlConnection(const std::string& path, const QString& name) : name_(name) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
    db.setDatabaseName(QString::fromStdString(path));
    if (!db.open()) throw std::runtime_error("cannot open the SQLite peer " + path);
  }
  ~QtSqlConnection() {
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }
  QtSqlConnection(const QtSqlConnection&) = delete;
  QtSqlConnection& operator=(const QtSqlConnection&) = delete;
  QSqlDatabase Database() const { return QSqlDatabase::database(name_, false); }

 private:
  QString name_;
};

// Runs the query into a table view of `width` x `height` and paints it;
// returns the rows the model fetched.
inline int PaintMyOutstandingIssues(const QSqlDatabase& db, int width, int height) {
  QSqlQueryModel model;
  model.setQuery(
      "SELECT docid, id, subject, type, assignedto, status, dueon FROM ts"
      " WHERE status<>'C' AND cleared=0 AND (assignedto='USER07' OR assignedto='AERq8FuI0H2LWHLNo6P8yi')"
      " ORDER BY dueon, docid",
      db);
  QTableView view;
  view.setModel(&model);
  view.resize(width, height);
  QImage painted = view.grab().toImage();
  benchmark::DoNotOptimize(painted);
  return model.rowCount();
}

}  // namespace bench
