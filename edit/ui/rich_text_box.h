#pragma once
// The issue editor's description and resolution box: a QTextEdit that shows
// a stored text with its formatting and gives back the text to store, with a
// small formatting bar (bold, italic, underline, bullets, numbering, colour)
// along its top edge and the shortcuts Ctrl+B, Ctrl+I and Ctrl+U.
//
// A stored rich text (RTF) is read by our reader and given back as RTF
// written by our writer in the table's code page. A stored plain text stays
// plain text until the user adds formatting.

#include <string>

#include <QTextEdit>
#include <QTextListFormat>

class QAction;
class QToolBar;

namespace edit_ui {

class RichTextBox : public QTextEdit {
  Q_OBJECT
 public:
  explicit RichTextBox(QWidget* parent = nullptr);

  // The code page the RTF is written in (the issue table's).
  void SetCodePage(int codePage) { codePage_ = codePage; }
  // Shows a stored text; the undo history starts afresh.
  void SetStoredText(const std::string& stored);
  // The text to store for what the box shows: RTF when the box was given
  // rich text or holds formatting now, else the plain text ("\n" between
  // lines); empty when the box holds no text.
  std::string StoredText();
  // The stored text last shown or given back.
  const std::string& LastStoredText() const { return lastStored_; }
  // Read-only also disables the formatting bar.
  void SetReadOnly(bool readOnly);

  // The formatting commands, as the bar and the shortcuts give them.
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void ToggleList(QTextListFormat::Style style);
  void SetTextColor(const QColor& color);
  QToolBar* FormatBar() const { return bar_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  QAction* AddAction(const char* name, const QString& text, const QString& tip, bool checkable);
  void ChooseColor();
  void UpdateBar();
  void MergeFormat(const QTextCharFormat& format);
  void LeaveLinkEnd();

  QToolBar* bar_;
  QAction* bold_;
  QAction* italic_;
  QAction* underline_;
  QAction* bullets_;
  QAction* numbers_;
  int codePage_ = 1252;
  bool rich_ = false;  // the stored text was rich text
  std::string lastStored_;
};

}  // namespace edit_ui
