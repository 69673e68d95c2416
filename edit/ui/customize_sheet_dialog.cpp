/*
 * Builds a two-tab dialog in which each tab is a fixed preview of the issue editor, laid out from
 * Rows(), with a tool button beside each section that has an icon id. Icon clicks go to the sheet
 * page's OnIconClicked, and then Redraw restyles that page's icons as shown or hidden and enables
 * or disables its previews from the sheet. Widgets are kept in maps keyed by (page, id), so
 * Redraw, Icon and Preview can find them per tab. Default calls OnDefault and redraws both tabs,
 * and OK calls OnOK before closing. The sheet is held by pointer, so it must outlive the dialog.
 */
#include "edit/ui/customize_sheet_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "edit/task_edit_ids.h"

namespace edit_ui {
namespace {

namespace ids = task_edit_customize;
using namespace task_edit;

// One preview row: its section icon and its controls (id, caption, kind).
enum class Kind { Label, Edit, Combo, Check, Text };
// An id of 0 marks a control that Redraw never enables or disables and Preview never returns.
struct PreviewControl {
  int id;
  const char* caption;
  Kind kind;
};
struct PreviewRow {
  int icon;  // 0: always shown, no icon
  std::vector<PreviewControl> controls;
};

// Built once on first call and shared by both pages.
const std::vector<PreviewRow>& Rows() {
  static const std::vector<PreviewRow> rows = {
      {0, {{0, kSubjectCaption, Kind::Label}, {kSubject, "", Kind::Edit}}},
      {ids::kCleanRollIcon, {{kRetainOnCleanup, kRetainCaption, Kind::Check}, {kRollForward, kRollForwardCaption, Kind::Check}}},
      {ids::kPriorityIcon, {{kPriorityLabel, kPriorityCaption, Kind::Label}, {kPriority, "Normal", Kind::Combo}}},
      {ids::kDocumentIcon, {{kDocumentLabel, kDocumentCaption, Kind::Label}, {kDocument, "", Kind::Combo}}},
      {ids::kDescriptionIcon, {{kDescriptionLabel, kDescriptionCaption, Kind::Label}, {kDescription, "", Kind::Text}}},
      {ids::kResolutionIcon, {{kResolutionLabel, kResolutionCaption, Kind::Label}, {kResolution, "", Kind::Text}}},
      {ids::kStatusIcon, {{kStatusLabel, kStatusCaption, Kind::Label}, {kStatus, "Not Started", Kind::Combo},
                          {kPercentLabel, kPercentCaption, Kind::Label}, {kPercent, "0", Kind::Edit}}},
      {ids::kCalendarIcon, {{kStartLabel, kStartCaption, Kind::Label}, {kStart, "", Kind::Edit},
                            {kDueLabel, kDueCaption, Kind::Label}, {kDue, "", Kind::Edit}}},
      {ids::kReminderIcon, {{kReminderLabel, kReminderCaption, Kind::Label}, {kReminder, "", Kind::Edit},
                            {kTimeLabel, kTimeCaption, Kind::Label}, {kTime, "", Kind::Edit}}},
  };
  return rows;
}

}  // namespace

CustomizeSheetDialog::CustomizeSheetDialog(CTaskEditCustomizeSheet& sheet, QWidget* parent)
    : QDialog(parent), sheet_(&sheet) {
  setWindowTitle(QString::fromStdString(sheet.Caption()));
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  // Pages 0 and 1 are built from the same rows; only their map keys differ.
  for (int page = 0; page < 2; ++page) tabs->addTab(BuildPage(page), CTaskEditCustomizeSheet::TabTitle(page));
  // The sheet's selected page picks the tab shown first.
  tabs->setCurrentIndex(static_cast<int>(sheet.SelectedPage()));
  layout->addWidget(tabs, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* defaults = new QPushButton(ids::kDefaultCaption, this);
  defaults->setProperty("controlId", ids::kDefaultButton);
  default_ = defaults;
  buttons->addButton(defaults, QDialogButtonBox::ResetRole);
  connect(defaults, &QPushButton::clicked, this, [this] {
    sheet_->OnDefault();
    Redraw(0);
    Redraw(1);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The sheet is initialised before the first Redraw, so the widgets start from its state.
  sheet_->OnInitDialog();
  Redraw(0);
  Redraw(1);
  resize(520, 480);
}

QWidget* CustomizeSheetDialog::BuildPage(int page) {
  auto* widget = new QWidget(this);
  auto* grid = new QGridLayout(widget);
  grid->setColumnStretch(2, 1);
  auto* title = new QLabel(QString("<b>%1</b>").arg(ids::kPreviewTitle), widget);
  grid->addWidget(title, 0, 0, 1, 6);
  int line = 1;
  for (const PreviewRow& row : Rows()) {
    if (row.icon) {
      auto* icon = new QToolButton(widget);
      icon->setAutoRaise(true);
      icon->setProperty("controlId", row.icon);
      // Keyed by page as well, so the same icon id on the two tabs maps to two buttons.
      icons_[{page, row.icon}] = icon;
      const int iconId = row.icon;
      // The page and icon id are captured by value, so each button keeps its own pair after the
      // loop.
      connect(icon, &QToolButton::clicked, this, [this, page, iconId] {
        sheet_->Page(page).OnIconClicked(iconId);
        Redraw(page);
      });
      grid->addWidget(icon, line, 0);
    }
    int column = 1;
    for (const PreviewControl& c : row.controls) {
      QWidget* w = nullptr;
      switch (c.kind) {
        case Kind::Label: w = new QLabel(c.caption, widget); break;
        case Kind::Edit: w = new QLineEdit(c.caption, widget); break;
        case Kind::Check: w = new QCheckBox(c.caption, widget); break;
        case Kind::Combo: {
          auto* combo = new QComboBox(widget);
          combo->addItem(c.caption);
          w = combo;
          break;
        }
        case Kind::Text: w = new QTextEdit(widget); w->setMaximumHeight(60); break;
      }
      w->setProperty("controlId", c.id);
      if (c.id) previews_[{page, c.id}] = w;
      // In a two-control row, an edit, combo or text box spans four columns. For the subject row,
      // the label takes column 1 and the edit columns 2 to 5. Four-control rows take one column
      // each (1 to 4), and check pairs never widen.
      const bool wide = row.controls.size() == 2 && c.kind != Kind::Label && c.kind != Kind::Check;
      grid->addWidget(w, line, column, 1, wide ? 4 : 1);
      column += wide ? 4 : 1;
    }
    ++line;
  }
  // An empty stretching row after the last one keeps the preview rows packed at the top.
  grid->setRowStretch(line, 1);
  return widget;
}

void CustomizeSheetDialog::Redraw(int page) {
  const CTaskEditCustomizePage& model = sheet_->Page(page);
  for (const auto& [key, icon] : icons_) {
    if (key.first != page) continue;
    // Any image other than the hidden one counts as shown.
    const bool shown = model.IconImage(key.second) != ids::kImageHidden;
    icon->setIcon(style()->standardIcon(shown ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    icon->setToolTip(shown ? "Shown" : "Hidden");
  }
  for (const auto& [key, preview] : previews_)
    if (key.first == page) preview->setEnabled(model.IsControlEnabled(key.second));
}

QToolButton* CustomizeSheetDialog::Icon(int page, int iconId) const {
  auto it = icons_.find({page, iconId});
  // Gives nullptr for a pair that was never built, for example a row whose icon id is 0.
  return it == icons_.end() ? nullptr : it->second;
}

QWidget* CustomizeSheetDialog::Preview(int page, int controlId) const {
  auto it = previews_.find({page, controlId});
  return it == previews_.end() ? nullptr : it->second;
}

void CustomizeSheetDialog::accept() {
  // The sheet copies its flags back before the dialog closes; Cancel skips this.
  sheet_->OnOK();
  QDialog::accept();
}

}  // namespace edit_ui
