/*
 * Drives the Issue Views dialog's state without any window code. The constructor copies both
 * blocks, and each action changes those copies and then rebuilds the visible lines from them
 * through ReadViews. Each line carries item data that packs the view's element index with
 * kSharedBit, which is how lines map back to elements after a rebuild reorders them. Editor
 * results and check-box changes go straight into the copies, and OnOK is the only place where the
 * blocks reach IssueViewsHost.
 */
#include "custom/views_dialog.h"

#include <algorithm>

#include "host/host_services.h"

namespace custom {

using namespace views_dialog;

namespace {

// An independent copy of a block: the dialog's changes stay out of the
// host's document until OK.
host::CXMLValueCollection CopyOf(const platform::XmlDocument& block) {
  host::CXMLValueCollection copy;
  // Serialized and re-parsed rather than sharing the document; a null block leaves the collection
  // empty.
  if (block) copy.SetXML(block.ToXml());
  return copy;
}

std::string Format(std::string_view format, std::string_view text) {
  // Replaces only the first "%s"; each question string holds exactly one.
  const std::size_t at = format.find("%s");
  return std::string(format.substr(0, at)) + std::string(text) + std::string(format.substr(at + 2));
}

unsigned long ItemData(int index, bool shared) {
  // Element 12 of the shared block gives 0x8000000C; Line::Index and Line::Shared unpack it again.
  return static_cast<unsigned long>(index) | (shared ? kSharedBit : 0UL);
}

}  // namespace

CKXTaskViews::CKXTaskViews(const platform::XmlDocument& personalBlock, const platform::XmlDocument& sharedBlock,
                           IssueViewsHost& host)
    : host_(host), personal_(CopyOf(personalBlock)), shared_(CopyOf(sharedBlock)) {
  Refill();
}

void CKXTaskViews::Refill() {
  lines_.clear();
  // ReadViews may write generated ids into the copies; they reach the host only with everything
  // else at OK.
  for (const ViewInfo& view : ReadViews(shared_, personal_).views) {
    lines_.push_back({view.text.name.empty() ? view.text.id : view.text.name, view.active,
                      ItemData(view.index, view.shared)});
  }
  // Keeps the selection by position: when the lines shrink past it, the last line is selected, and
  // an empty list gives -1.
  if (selection_ >= static_cast<int>(lines_.size())) selection_ = static_cast<int>(lines_.size()) - 1;
}

void CKXTaskViews::Select(int line) {
  selection_ = line >= 0 && line < static_cast<int>(lines_.size()) ? line : -1;
}

void CKXTaskViews::SelectView(int index, bool shared) {
  selection_ = -1;
  // Lines are matched by item data because a refill can move a view to another position; with no
  // match nothing stays selected.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].data == ItemData(index, shared)) selection_ = static_cast<int>(i);
  }
}

void CKXTaskViews::SetChecked(int line, bool checked) {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return;
  Line& at = lines_[static_cast<std::size_t>(line)];
  at.checked = checked;
  // Kept in the block at once, so that a refill after another action keeps it.
  Block(at.Shared()).SetBooleanValue(ViewElementPath(at.Index()) + std::string(kViewActiveKey), checked);
}

bool CKXTaskViews::OnNew() {
  // The editor gets both copies and writes into them itself; its Index and Shared tell where the
  // view ended up.
  CKXTaskViewEdit editor(shared_, personal_, -1, false);
  if (host_.RunViewEditor(editor)) {
    Refill();
    SelectView(editor.Index(), editor.Shared());
  }
  return true;
}

bool CKXTaskViews::OnEdit() {
  if (selection_ < 0) return false;
  const Line line = lines_[static_cast<std::size_t>(selection_)];
  CKXTaskViewEdit editor(shared_, personal_, line.Index(), line.Shared());
  if (host_.RunViewEditor(editor)) {
    Refill();
    SelectView(editor.Index(), editor.Shared());
    // Records the view's line position after the refill with its possibly changed item data, since
    // the edit may have moved the view to the other block.
    if (selection_ >= 0) edited_[selection_] = ItemData(editor.Index(), editor.Shared());
  }
  return true;
}

bool CKXTaskViews::OnCopy() {
  if (selection_ < 0) return false;
  const Line line = lines_[static_cast<std::size_t>(selection_)];
  // The returned id is not used; the selection stays at the same position.
  CopyView(Block(line.Shared()), Block(!line.Shared()), line.Index());
  Refill();
  return true;
}

bool CKXTaskViews::OnDelete() {
  if (selection_ < 0) return false;
  const Line line = lines_[static_cast<std::size_t>(selection_)];
  const std::string question = Format(line.Shared() ? kDeleteSharedViewQuestion : kDeleteViewQuestion, line.text);
  // MB_DEFBUTTON2 makes No the default button; any answer but Yes leaves everything as it was.
  if (host::KXMessageBox(question, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2) != host::IDYES) {
    return true;
  }
  Block(line.Shared()).DeleteValue(ViewElementPath(line.Index()));
  const int deleted = selection_;
  // Lines recorded as edited keep their views, not their places.
  std::map<int, unsigned long> edited;
  for (const auto& [position, data] : edited_) {
    if (data != line.data) edited[position > deleted ? position - 1 : position] = data;
  }
  edited_ = std::move(edited);
  Refill();
  Select(lines_.empty() ? -1 : std::max(0, deleted - 1));
  return true;
}

bool CKXTaskViews::OnDefaults() {
  if (host::KXMessageBox(std::string(kRestoreDefaultsQuestion), host::MB_YESNO | host::MB_ICONQUESTION) !=
      host::IDYES) {
    return true;
  }
  // Only the personal copy is reset; the flag makes OnOK clear the host's personal views first and
  // skip the sort and grouping reset.
  DefaultCollection(personal_);
  defaultsRestored_ = true;
  Refill();
  return true;
}

bool CKXTaskViews::OnDoubleClick(int line) {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return OnNew();
  Select(line);
  return OnEdit();
}

CKXTaskViews::ContextMenu CKXTaskViews::OnContextMenu(int line) {
  // Passing -1 clears the selection, which leaves New as the default command and the line commands
  // disabled.
  Select(line);
  ContextMenu menu;
  if (selection_ >= 0) {
    menu.defaultCommand = kEditCommand;
    menu.lineCommandsEnabled = true;
  }
  return menu;
}

bool CKXTaskViews::OnCommand(int command) {
  switch (command) {
    case kNewCommand: return OnNew();
    case kEditCommand: return OnEdit();
    case kCopyCommand: return OnCopy();
    case kDeleteCommand: return OnDelete();
    case kDefaultsCommand: return OnDefaults();
    default: return false;
  }
}

// OK: the check marks go into "/active"; after Defaults the host first gets
// the personal block without any views, then the block itself, so that it
// drops what it had; then the shared block. Without Defaults, the grids of
// the edited views get their saved sort and grouping again.
bool CKXTaskViews::OnOK() {
  // Each line's check mark is written again before the blocks are stored.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    Block(line.Shared()).SetBooleanValue(ViewElementPath(line.Index()) + std::string(kViewActiveKey), line.checked);
  }
  if (defaultsRestored_) {
    // emptied is a separate copy, so personal_ keeps the restored defaults for the store that
    // follows.
    host::CXMLValueCollection emptied = CopyOf(personal_.GetDocument());
    emptied.DeleteValue(kViewsArray);
    if (!host_.StoreBlock(false, emptied.GetDocument())) return false;
  }
  // Personal is stored before shared; when the host refuses personal, the shared block is not
  // handed over.
  if (!host_.StoreBlock(false, personal_.GetDocument()) || !host_.StoreBlock(true, shared_.GetDocument())) {
    return false;
  }
  if (!defaultsRestored_) {
    for (const auto& [position, data] : edited_) {
      // Unpacks the item data back into the element index and the shared flag.
      host_.ResetSortGrouping(static_cast<int>(data & ~kSharedBit), (data & kSharedBit) != 0);
    }
  }
  return true;
}

}  // namespace custom
