#pragma once
// A property sheet: a dialog of tabbed pages with OK, Cancel and Apply. Each
// page is told when the sheet applies (OK or Apply) and may refuse, which
// keeps the sheet open on that page; Apply is enabled once a page says it
// changed something.

#include <QDialog>
#include <functional>
#include <vector>

class QTabWidget;
class QPushButton;

namespace host::ui {

class CPropertyPage : public QWidget {
  Q_OBJECT
 public:
  explicit CPropertyPage(const QString& title, QWidget* parent = nullptr);
  // Stores the page's values; false keeps the sheet open on this page.
  virtual bool OnApply() { return true; }
  // The page's values changed: enables Apply.
  void SetModified(bool modified = true);

 signals:
  void modified(bool modified);
};

class CPropertySheet : public QDialog {
  Q_OBJECT
 public:
  explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);
  // Adds a page (the sheet takes it); pages show in the order added.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const;
  CPropertyPage* GetPage(int index) const;
  void SetActivePage(int index);
  int GetActiveIndex() const;
  // Applies every page in order; false when one refused (it becomes active).
  bool Apply();
  QPushButton* ApplyButton() const { return apply_; }
  // OK: applies every page, and closes when none refused.
  void accept() override;

 private:
  QTabWidget* tabs_;
  QPushButton* apply_;
};

}  // namespace host::ui
