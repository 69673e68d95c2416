#pragma once
// Types into a grid view's current cell as a user does: F2 opens the cell's
// line editor, the text replaces what it holds, Enter stores it.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

inline void TypeIntoCurrentCell(QAbstractItemView& view, const QString& text) {
  QTest::keyClick(&view, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "no line editor opened";
  editor->selectAll();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

}  // namespace testing_support
