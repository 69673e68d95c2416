#include "edit/ui/task_edit_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "edit/text_links.h"
#include "edit/ui/optional_date_edit.h"
#include "edit/ui/rich_text_box.h"
#include "grid/ui/check_box_combo.h"
#include "grid/ui/date_formats.h"
#include "history/ui/issue_history_view.h"
#include "store/rich_text.h"

namespace edit_ui {
namespace {

using namespace task_edit;

QString Q(const std::string& text) { return QString::fromStdString(text); }
// "&Show" -> "&Show" for Qt (the same mnemonic mark).
QString Caption(const char* text) { return QString::fromUtf8(text); }

QLabel* IconLabel(QStyle::StandardPixmap pixmap, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(24, 24));
  return label;
}

}  // namespace

TaskEditDialog::TaskEditDialog(CKXTaskEdit& model, QWidget* parent) : QDialog(parent), model_(&model) {
  setWindowTitle(Caption(kDialogTitle));
  setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
  setSizeGripEnabled(true);
  Build();
  Connect();
  model_->SetView(this);
}

TaskEditDialog::~TaskEditDialog() {
  if (!ended_ && model_) model_->SetView(nullptr);
}

void TaskEditDialog::Bind(int id, QWidget* widget) {
  widget->setProperty("controlId", id);
  widgets_[id] = widget;
}

QWidget* TaskEditDialog::ControlWidget(int id) const {
  auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second;
}

QToolBar* TaskEditDialog::BuildToolBar() {
  auto* bar = new QToolBar(this);
  bar->setIconSize(QSize(16, 15));
  bar->setMinimumHeight(30);
  auto* label = new QLabel(Caption(kNumberCaption), bar);
  Bind(kNumberLabel, label);
  bar->addWidget(label);
  auto* number = new QLineEdit(bar);
  number->setMaxLength(kNumberLimit);
  number->setFixedWidth(200);
  Bind(kNumber, number);
  bar->addWidget(number);
  auto* cleared = new QCheckBox(Caption(kClearedCaption), bar);
  cleared->setFixedWidth(100);
  Bind(kCleared, cleared);
  bar->addWidget(cleared);
  bar->addSeparator();
  const std::pair<int, QStyle::StandardPixmap> buttons[] = {{kDetails, QStyle::SP_FileDialogDetailedView},
                                                            {kFirstIssue, QStyle::SP_MediaSkipBackward},
                                                            {kPreviousIssue, QStyle::SP_MediaSeekBackward},
                                                            {kNextIssue, QStyle::SP_MediaSeekForward},
                                                            {kLastIssue, QStyle::SP_MediaSkipForward}};
  for (const auto& [id, pixmap] : buttons) {
    auto* button = new QToolButton(bar);
    button->setIcon(style()->standardIcon(pixmap));
    button->setToolTip(Q(CKXTaskEdit::ToolTip(id)));
    button->setMinimumSize(23, 21);
    Bind(id, button);
    toolActions_[id] = bar->addWidget(button);
  }
  return bar;
}

void TaskEditDialog::Build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 8);
  outer->addWidget(BuildToolBar());
  // Two pages: the issue, and its history (who changed what, and when).
  pages_ = new QTabWidget(this);
  pages_->setObjectName("editorPages");
  pages_->setDocumentMode(true);
  auto* issuePage = new QWidget(pages_);
  auto* body = new QVBoxLayout(issuePage);
  body->setContentsMargins(10, 4, 10, 0);
  pages_->addTab(issuePage, "Issue");
  history_ = new history_ui::IssueHistoryView(pages_);
  pages_->addTab(history_, "History");
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (pages_->widget(index) == history_) history_->ShowIssue(model_->IssueTable(), model_->IssueId());
  });
  outer->addWidget(pages_, 1);

  // Subject, type, assignee, document on the left; the boxes and the
  // priority keep to the right.
  auto* top = new QGridLayout;
  top->setColumnStretch(1, 1);
  auto label = [&](int id, const char* caption) {
    auto* l = new QLabel(Caption(caption), this);
    Bind(id, l);
    return l;
  };
  auto* subject = new QLineEdit(this);
  subject->setMaxLength(kSubjectLimit);
  Bind(kSubject, subject);
  top->addWidget(label(kSubjectLabel, kSubjectCaption), 0, 0);
  top->addWidget(subject, 0, 1, 1, 3);
  auto* type = new grid::ui::CCHBComboBox(this);
  Bind(kType, type);
  top->addWidget(label(kTypeLabel, kTypeCaption), 1, 0);
  top->addWidget(type, 1, 1);
  auto* retain = new QCheckBox(Caption(kRetainCaption), this);
  Bind(kRetainOnCleanup, retain);
  top->addWidget(retain, 1, 2, 1, 2);
  auto* assignedPlain = new QComboBox(this);
  auto* assignedGrouped = new QComboBox(this);
  Bind(kAssignedPlain, assignedPlain);
  Bind(kAssignedGrouped, assignedGrouped);
  auto* assignees = new QHBoxLayout;
  assignees->addWidget(assignedPlain);
  assignees->addWidget(assignedGrouped);
  top->addWidget(label(kAssignedLabel, kAssignedCaption), 2, 0);
  top->addLayout(assignees, 2, 1);
  auto* roll = new QCheckBox(Caption(kRollForwardCaption), this);
  Bind(kRollForward, roll);
  top->addWidget(roll, 2, 2, 1, 2);
  auto* document = new QComboBox(this);
  Bind(kDocument, document);
  top->addWidget(label(kDocumentLabel, kDocumentCaption), 3, 0);
  top->addWidget(document, 3, 1);
  auto* priority = new QComboBox(this);
  Bind(kPriority, priority);
  top->addWidget(label(kPriorityLabel, kPriorityCaption), 3, 2);
  top->addWidget(priority, 3, 3);
  body->addLayout(top);

  // The rich boxes write RTF in the issue table's code page.
  auto* description = new RichTextBox(this);
  description->SetCodePage(model_->TableCodePage());
  Bind(kDescription, description);
  body->addWidget(label(kDescriptionLabel, kDescriptionCaption));
  body->addWidget(description, 1);
  auto* resolution = new RichTextBox(this);
  resolution->SetCodePage(model_->TableCodePage());
  Bind(kResolution, resolution);
  body->addWidget(label(kResolutionLabel, kResolutionCaption));
  body->addWidget(resolution, 1);

  // Status, calendar and reminder: one row each, kept to the bottom.
  auto* rows = new QGridLayout;
  rows->setColumnStretch(6, 1);
  auto addRow = [&](int line, int icon, QStyle::StandardPixmap pixmap, std::pair<int, const char*> first,
                    QWidget* firstWidget, int firstId, std::pair<int, const char*> second, QWidget* secondWidget,
                    int secondId) {
    auto* i = IconLabel(pixmap, this);
    Bind(icon, i);
    rows->addWidget(i, line, 0);
    rows->addWidget(label(first.first, first.second), line, 1);
    Bind(firstId, firstWidget);
    rows->addWidget(firstWidget, line, 2);
    rows->addWidget(label(second.first, second.second), line, 3);
    Bind(secondId, secondWidget);
    rows->addWidget(secondWidget, line, 4);
  };
  addRow(0, kStatusIcon, QStyle::SP_DialogApplyButton, {kStatusLabel, kStatusCaption}, new QComboBox(this), kStatus,
         {kPercentLabel, kPercentCaption}, new QSpinBox(this), kPercent);
  addRow(1, kCalendarIcon, QStyle::SP_FileDialogContentsView, {kStartLabel, kStartCaption},
         new OptionalDateEdit(false, this), kStart, {kDueLabel, kDueCaption}, new OptionalDateEdit(false, this), kDue);
  addRow(2, kReminderIcon, QStyle::SP_MessageBoxInformation, {kReminderLabel, kReminderCaption},
         new OptionalDateEdit(false, this), kReminder, {kTimeLabel, kTimeCaption}, new QTimeEdit(this), kTime);
  static_cast<QSpinBox*>(ControlWidget(kPercent))->setRange(0, 100);
  widgets_[kPercentSpin] = ControlWidget(kPercent);  // the spin button is part of the box
  static_cast<QTimeEdit*>(ControlWidget(kTime))->setDisplayFormat(grid::ui::TimeDisplayFormat());
  body->addLayout(rows);

  auto* bottom = new QHBoxLayout;
  auto* showAll = new QCheckBox(Caption(kShowOnAllCaption), this);
  Bind(kShowOnAllDocuments, showAll);
  bottom->addWidget(showAll);
  bottom->addStretch(1);
  for (auto [id, caption] : {std::pair{IDOK, kOkCaption}, std::pair{IDCANCEL, kCancelCaption},
                             std::pair{kHelp, kHelpCaption}}) {
    auto* button = new QPushButton(Caption(caption), this);
    if (id == IDOK) button->setDefault(true);
    Bind(id, button);
    bottom->addWidget(button);
  }
  bottom->setContentsMargins(10, 0, 10, 0);
  outer->addLayout(bottom);
  resize(640, 560);
}

void TaskEditDialog::Connect() {
  auto edit = [this](int id) { return static_cast<QLineEdit*>(ControlWidget(id)); };
  auto check = [this](int id) { return static_cast<QCheckBox*>(ControlWidget(id)); };
  auto combo = [this](int id) { return static_cast<QComboBox*>(ControlWidget(id)); };
  auto button = [this](int id) { return static_cast<QAbstractButton*>(ControlWidget(id)); };
  auto guard = [this](auto handler) {
    return [this, handler](auto&&...) {
      if (!updating_ && !ended_) handler();
    };
  };

  connect(edit(kNumber), &QLineEdit::textEdited, this, guard([=, this] { model_->SetText(kNumber, edit(kNumber)->text().toStdString()); }));
  connect(edit(kSubject), &QLineEdit::textEdited, this, guard([=, this] {
            model_->SetText(kSubject, edit(kSubject)->text().toStdString());
            model_->OnChangeSubject();
            setWindowTitle(Q(model_->Title()));
          }));
  connect(check(kCleared), &QCheckBox::clicked, this, guard([=, this] {
            model_->SetCheck(kCleared, check(kCleared)->isChecked());
            model_->OnCleared();
          }));
  for (int id : {kRollForward, kRetainOnCleanup, kShowOnAllDocuments})
    connect(check(id), &QCheckBox::clicked, this, guard([=, this] { model_->SetCheck(id, check(id)->isChecked()); }));
  auto* type = static_cast<grid::ui::CCHBComboBox*>(ControlWidget(kType));
  connect(type, &grid::ui::CCHBComboBox::checksChanged, this, [this, type] {
    if (updating_ || ended_) return;
    for (int i = 0; i < type->GetCount(); ++i) model_->SetItemChecked(kType, i, type->GetCheck(i));
    model_->OnTypeChanged();
  });
  for (int id : {kAssignedPlain, kAssignedGrouped})
    connect(combo(id), &QComboBox::activated, this, guard([=, this] {
              model_->SetSelection(id, combo(id)->currentIndex());
              model_->OnAssignedChange();
            }));
  for (int id : {kPriority, kDocument})
    connect(combo(id), &QComboBox::activated, this, guard([=, this] { model_->SetSelection(id, combo(id)->currentIndex()); }));
  connect(combo(kStatus), &QComboBox::activated, this, guard([=, this] {
            model_->SetSelection(kStatus, combo(kStatus)->currentIndex());
            model_->OnSelChangeStatus();
          }));
  auto* percent = static_cast<QSpinBox*>(ControlWidget(kPercent));
  connect(percent, &QSpinBox::textChanged, this, guard([=, this] {
            model_->SetText(kPercent, percent->text().toStdString());
            model_->OnChangePercentComplete();
          }));
  for (int id : {kDescription, kResolution}) {
    auto* text = static_cast<RichTextBox*>(ControlWidget(id));
    connect(text, &QTextEdit::textChanged, this, [=, this] {
      MarkLinks(text);
      if (!updating_ && !ended_) model_->SetText(id, text->StoredText());
    });
    text->viewport()->installEventFilter(this);
  }
  for (int id : {kStart, kDue, kReminder}) {
    auto* date = static_cast<OptionalDateEdit*>(ControlWidget(id));
    connect(date, &OptionalDateEdit::Changed, this, guard([=, this] {
              model_->SetDate(id, date->Value());
              if (id == kReminder) model_->OnDateTimeChangeReminder();
            }));
  }
  auto* time = static_cast<QTimeEdit*>(ControlWidget(kTime));
  connect(time, &QTimeEdit::timeChanged, this, guard([=, this] {
            const QTime t = time->time();
            model_->SetDate(kTime, OleFromDateTime(QDateTime(QDate(1899, 12, 31), t)));
          }));
  connect(button(kDetails), &QAbstractButton::clicked, this, guard([=, this] { model_->OnDetails(); }));
  connect(button(kFirstIssue), &QAbstractButton::clicked, this, guard([=, this] { model_->OnStart(); }));
  connect(button(kPreviousIssue), &QAbstractButton::clicked, this, guard([=, this] { model_->OnBack(); }));
  connect(button(kNextIssue), &QAbstractButton::clicked, this, guard([=, this] { model_->OnNext(); }));
  connect(button(kLastIssue), &QAbstractButton::clicked, this, guard([=, this] { model_->OnEnd(); }));
  connect(button(IDOK), &QAbstractButton::clicked, this, guard([=, this] { model_->OnOK(); }));
  connect(button(IDCANCEL), &QAbstractButton::clicked, this, guard([=, this] {
            if (MayCancel()) model_->OnCancel();
          }));
  connect(button(kHelp), &QAbstractButton::clicked, this, guard([=, this] { model_->OnHelp(); }));
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, guard([=, this] { model_->OnHelp(); }));
}

void TaskEditDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (ended_) return;
  if (QWidget* focus = ControlWidget(model_->Focus())) focus->setFocus();
  focusApplied_ = model_->FocusRequest();
}

void TaskEditDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Back in the editor after working elsewhere: an issue saved meanwhile by
  // the grid or another program is shown as stored (unless edited here).
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !ended_ && !updating_)
    model_->ReloadIfChanged();
}

// Links are underlined in the link colour.
void TaskEditDialog::MarkLinks(QTextEdit* edit) {
  const QString plain = edit->toPlainText();
  const std::string utf8 = plain.toStdString();
  QList<QTextEdit::ExtraSelection> marks;
  for (const text_links::Link& link : text_links::FindLinks(utf8)) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(edit->document());
    mark.cursor.setPosition(QString::fromStdString(utf8.substr(0, link.begin)).size());
    mark.cursor.setPosition(QString::fromStdString(utf8.substr(0, link.end)).size(), QTextCursor::KeepAnchor);
    mark.format.setFontUnderline(true);
    mark.format.setForeground(edit->palette().color(QPalette::Link));
    marks.append(mark);
  }
  edit->setExtraSelections(marks);
}

bool TaskEditDialog::eventFilter(QObject* watched, QEvent* event) {
  // A left-button release over a link opens it (without a selection made by dragging).
  if (event->type() == QEvent::MouseButtonRelease && !ended_ &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int id : {kDescription, kResolution}) {
      auto* edit = static_cast<QTextEdit*>(ControlWidget(id));
      if (watched != edit->viewport() || edit->textCursor().hasSelection()) continue;
      const QTextCursor at = edit->cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint());
      const QString plain = edit->toPlainText();
      std::string link =
          text_links::LinkAt(plain.toStdString(), plain.left(at.position()).toStdString().size());
      // A hyperlink of the rich text opens its address.
      if (link.empty()) link = edit->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint()).toStdString();
      if (link.empty()) break;
      if (id == kDescription) model_->OnDescriptionLink(link); else model_->OnResolutionLink(link);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TaskEditDialog::reject() {
  if (!ended_ && MayCancel()) model_->OnClose();
}

bool TaskEditDialog::MayCancel() {
  if (!model_->HasUserChanges()) return true;
  QMessageBox box(QMessageBox::Question, "Papyrel",
                  QString("Save changes to issue %1?").arg(QString::fromStdString(model_->GetCurRefNo())),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setObjectName("saveChangesQuestion");
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: model_->OnOK(); return false;  // OK closes the editor once saved
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

void TaskEditDialog::RefreshList(int id) {
  const EditControl& c = model_->Control(id);
  if (id == kType) {
    auto* type = static_cast<grid::ui::CCHBComboBox*>(ControlWidget(kType));
    bool same = type->GetCount() == static_cast<int>(c.items.size());
    for (int i = 0; same && i < type->GetCount(); ++i) same = type->itemText(i) == Q(c.items[i].text);
    if (!same) {
      type->ResetContent();
      for (const EditListItem& item : c.items) type->SetItemData(type->AddString(Q(item.text)), item.data);
    }
    for (int i = 0; i < type->GetCount(); ++i) type->SetCheck(i, c.items[i].checked);
    return;
  }
  auto* combo = static_cast<QComboBox*>(ControlWidget(id));
  bool same = combo->count() == static_cast<int>(c.items.size());
  for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == Q(c.items[i].text);
  if (!same) {
    combo->clear();
    for (const EditListItem& item : c.items) {
      QIcon icon;
      if (item.icon == kIconLow) icon = style()->standardIcon(QStyle::SP_ArrowDown);
      if (item.icon == kIconHigh) icon = style()->standardIcon(QStyle::SP_ArrowUp);
      combo->addItem(icon, Q(item.text));
    }
  }
  combo->setCurrentIndex(c.selection);
}

void TaskEditDialog::Refresh() {
  if (ended_) return;
  if (pages_ && pages_->currentWidget() == history_) history_->ShowIssue(model_->IssueTable(), model_->IssueId());
  updating_ = true;
  for (const auto& [id, widget] : widgets_) {
    const EditControl& c = model_->Control(id);
    // A tool bar shows and hides its widgets through their actions.
    if (auto action = toolActions_.find(id); action != toolActions_.end()) {
      action->second->setVisible(c.visible);
    } else {
      widget->setVisible(c.visible);
    }
    widget->setEnabled(c.enabled);
  }
  auto* number = static_cast<QLineEdit*>(ControlWidget(kNumber));
  if (number->text() != Q(model_->Control(kNumber).text)) number->setText(Q(model_->Control(kNumber).text));
  auto* subject = static_cast<QLineEdit*>(ControlWidget(kSubject));
  if (subject->text() != Q(model_->Control(kSubject).text)) subject->setText(Q(model_->Control(kSubject).text));
  subject->setReadOnly(model_->Control(kSubject).readOnly);
  for (int id : {kCleared, kRollForward, kRetainOnCleanup, kShowOnAllDocuments})
    static_cast<QCheckBox*>(ControlWidget(id))->setChecked(model_->Control(id).check != 0);
  for (int id : {kType, kAssignedPlain, kAssignedGrouped, kPriority, kDocument, kStatus}) RefreshList(id);
  auto* percent = static_cast<QSpinBox*>(ControlWidget(kPercent));
  const int value = std::atoi(model_->Control(kPercent).text.c_str());
  if (percent->value() != value) percent->setValue(value);
  for (int id : {kDescription, kResolution}) {
    auto* text = static_cast<RichTextBox*>(ControlWidget(id));
    const EditControl& c = model_->Control(id);
    if (!c.modified && text->LastStoredText() != c.text) text->SetStoredText(c.text);
    text->SetReadOnly(c.readOnly);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, c.readOnly ? palette.color(QPalette::Button) : palette.color(QPalette::Window).lighter(200));
    text->setPalette(palette);
  }
  for (int id : {kStart, kDue, kReminder})
    static_cast<OptionalDateEdit*>(ControlWidget(id))->SetValue(model_->Control(id).date);
  if (const auto& time = model_->Control(kTime).date)
    static_cast<QTimeEdit*>(ControlWidget(kTime))->setTime(DateTimeFromOle(*time).time());
  setWindowTitle(Q(model_->Title()));
  // The focus moves only when the model asks anew (a load, a status chosen,
  // a refused save), so that typing in one box is not pulled elsewhere by
  // the redraw each key causes.
  if (model_->FocusRequest() != focusApplied_) {
    if (QWidget* focus = ControlWidget(model_->Focus()); focus && focus->isVisible()) {
      focus->setFocus();
      focusApplied_ = model_->FocusRequest();
    }
  }
  updating_ = false;
}

void TaskEditDialog::Relayout() {
  // The layouts skip hidden widgets: hiding a section's controls closes its
  // band, and the text boxes share what is left.
  Refresh();
  if (layout()) layout()->activate();
}

std::unique_ptr<QDialog> TaskEditDialog::MakeDetailsBox() {
  auto box = std::make_unique<QDialog>(this);
  box->setWindowTitle(Caption(kDetailsTitle));
  auto* form = new QFormLayout(box.get());
  const CKXTaskEdit::DetailsTexts d = model_->GetDetailsTexts();
  const std::tuple<int, const char*, std::string> rows[] = {
      {kDetailsCreatedBy, "Created by:", d.createdBy},
      {kDetailsCreatedOn, "Created on:", d.createdOn},
      {kDetailsDescriptionModified, "Description modified on:", d.descriptionModifiedOn},
      {kDetailsResolutionModified, "Resolution modified on:", d.resolutionModifiedOn},
      {kDetailsCompletedBy, "Completed by:", d.completedBy},
      {kDetailsCompletedOn, "Completed on:", d.completedOn},
      {kDetailsClearedBy, "Cleared by:", d.clearedBy},
      {kDetailsClearedOn, "Cleared on:", d.clearedOn}};
  for (const auto& [id, caption, text] : rows) {
    auto* field = new QLineEdit(Q(text), box.get());
    field->setReadOnly(true);
    field->setProperty("controlId", id);
    form->addRow(Caption(caption), field);
  }
  auto* close = new QDialogButtonBox(box.get());
  close->addButton(Caption(kDetailsClose), QDialogButtonBox::RejectRole);
  connect(close, &QDialogButtonBox::rejected, box.get(), &QDialog::reject);
  form->addRow(close);
  return box;
}

void TaskEditDialog::ShowDetails() { MakeDetailsBox()->exec(); }

void TaskEditDialog::EndDialog(int result) {
  ended_ = true;
  model_->SetView(nullptr);
  model_ = nullptr;
  const bool wasActive = isActiveWindow();
  done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
  // The window the editor was opened over takes the keyboard back (without
  // a window manager nothing else would give it back).
  if (QWidget* owner = parentWidget(); wasActive && owner && owner->window()->isVisible())
    owner->window()->activateWindow();
}

}  // namespace edit_ui
