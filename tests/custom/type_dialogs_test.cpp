// The Issue Types list and the type editor, over a client file's issue and
// document tables and a host frame holding the catalogue.

#include <functional>

#include <gtest/gtest.h>

#include "tests/custom/type_dialogs_fixture.h"

namespace {

using namespace type_dialog;
using namespace type_dialogs_test;
using Ok = CKXTaskTypeEdit::OkResult;

// Plays the type editor's window: `fill` sets the controls, then OK is
// pressed until it closes or is refused (which the user then cancels).
struct ScriptedUi : custom::TypesDialogUi {
  std::function<void(CKXTaskTypeEdit&)> fill;
  // One result per editor run, in order, across every dialog call made with this ui.
  std::vector<Ok> results;
  int beeps = 0;
  // Presses OK once. Only Closed returns true, and any refusal counts as the user cancelling, so
  // the dialog that ran the editor gets false.
  bool RunTypeEditor(CKXTaskTypeEdit& editor) override {
    if (fill) fill(editor);
    const Ok result = editor.OnOK();
    results.push_back(result);
    return result == Ok::Closed;
  }
  // Counts beeps instead of sounding them.
  void Beep() override { ++beeps; }
};

TEST_F(TypeDialogsTest, ListsTheNoneTypeFirstAndTheRightDecidesWhatCanChange) {
  struct Case { bool secured; bool right; bool canEdit; };
  // An unsecured frame allows editing without the right; a secured one allows it only with
  // kCustomizeTypesRight.
  for (const Case c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
    frame.secured = c.secured;
    frame.rights = c.right ? std::set<int>{kCustomizeTypesRight} : std::set<int>{};
    CKXTaskTypes dialog = Open();
    // The None row comes first with an empty id, then the catalogue in stored order.
    EXPECT_EQ(RowIds(dialog), (std::vector<std::string>{"", "CI", "RN", "PB"}));
    EXPECT_EQ(dialog.Rows()[0].name, "None");
    EXPECT_EQ(dialog.CanEdit(), c.canEdit);
    for (int button : {kAddButton, kDeleteButton, kDefaultsButton}) EXPECT_EQ(dialog.IsEnabled(button), c.canEdit);
    // Edit stays enabled in every case, so a type can still be opened and viewed.
    EXPECT_TRUE(dialog.IsEnabled(kEditButton));

    // Edit opens read-only: nothing can be typed or stored.
    ScriptedUi ui;
    // This fill only checks enabling and changes nothing.
    ui.fill = [&](CKXTaskTypeEdit& e) {
      for (int control : {kIdEdit, kNameEdit, kRollForwardCheck, kReviewNoteCheck, kLayoutButton, kOkButton}) {
        EXPECT_EQ(e.IsEnabled(control), c.canEdit) << control;
      }
    };
    SelectId(dialog, "CI");
    dialog.OnEdit(ui);
  }
}

TEST_F(TypeDialogsTest, CommandsWithoutASelectionBeepAndTheContextMenuFollowsIt) {
  CKXTaskTypes dialog = Open();
  ScriptedUi ui;
  // Nothing is selected after Open, so each of the two commands beeps once, for a count of 2.
  dialog.OnCommand(kEditCommand, ui);
  dialog.OnCommand(kDeleteButton, ui);
  EXPECT_EQ(ui.beeps, 2);
  // With no selection the context menu defaults to Add and offers no Edit; once RN is selected it
  // defaults to Edit and offers Remove.
  EXPECT_EQ(dialog.OnContextMenu().defaultCommand, kAddCommand);
  EXPECT_FALSE(dialog.OnContextMenu().edit);
  SelectId(dialog, "RN");
  EXPECT_EQ(dialog.OnContextMenu().defaultCommand, kEditCommand);
  EXPECT_TRUE(dialog.OnContextMenu().remove);
}

TEST_F(TypeDialogsTest, AddingRefusesAnIdThatExistsExactlyAndReachesTheHostOnlyOnOK) {
  CKXTaskTypes dialog = Open();
  ScriptedUi ui;
  // RN exists with exactly this id, so the id is refused with StayOnId.
  ui.fill = Set("RN", "Other");
  dialog.OnAdd(ui);
  // An empty name is refused with Stay.
  ui.fill = Set("XY", "");
  dialog.OnAdd(ui);
  // A three-character id is refused with StayOnId; each of the three refusals shows one message
  // box.
  ui.fill = Set("ABC", "Too long");
  dialog.OnAdd(ui);
  EXPECT_EQ(ui.results, (std::vector<Ok>{Ok::StayOnId, Ok::Stay, Ok::StayOnId}));
  const auto boxes = host.MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, kDuplicateId);
  EXPECT_EQ(boxes[0].flags, host::MB_OK | host::MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes[1].text, kIdAndNameRequired);

  // The check is case-sensitive: "rn" is a type of its own.
  ui.fill = [](CKXTaskTypeEdit& e) {
    EXPECT_EQ(e.Title(), "Add Type");
    EXPECT_FALSE(e.IsEnabled(kLayoutButton));
    // The padding is trimmed, so the new row's id is "rn", and it does not clash with RN.
    e.SetId(" rn ");
    e.SetName("Review (lower)");
    e.SetCheck(kRetainCheck, true);
  };
  dialog.OnAdd(ui);
  EXPECT_EQ(dialog.Rows()[static_cast<std::size_t>(dialog.GetSelection())].id, "rn");
  // Adding changes only the dialog's rows; the host catalogue and its set count stay as they were
  // until OnOK.
  EXPECT_EQ(HostCatalogue().size(), 3u);  // not stored yet
  EXPECT_EQ(frame.sharedSets, 0);

  ASSERT_TRUE(dialog.OnOK());
  EXPECT_EQ(HostCatalogue(), (std::vector<std::string>{"CI=Client Issue", "RN=Review Note", "PB=Planning",
                                                       "rn=Review (lower)"}));
  host::CXMLValueCollection c;
  c.SetDocument(frame.shared);
  const std::string path = custom::TypeElementPath(custom::FindTypeIndex(c, "rn"));
  // The Retain check is written as archive.
  EXPECT_EQ(c.GetValue(path + "/archive"), "true");
  EXPECT_EQ(c.GetValue(path + "/showReminderEdit"), "true");  // every flag is written
  // Each flag is written under its current key, and the older allowchange key is not written.
  EXPECT_FALSE(c.ValueExists(path + "/allowchange"));
}

TEST_F(TypeDialogsTest, TheEditorReadsFlagsWithTheOlderAllowChangeKeyAsFallback) {
  host::CXMLValueCollection c;
  c.SetDocument(frame.shared);
  // The editor is built straight over the host collection, without the list dialog.
  CKXTaskTypeEdit editor("RN", &c, false, true);
  editor.OnInitDialog();
  EXPECT_EQ(editor.Title(), "Edit Type");
  EXPECT_EQ(editor.GetName(), "Review Note");
  EXPECT_TRUE(editor.GetCheck(kRollForwardCheck));
  // RN's stored allowchange false leaves both allow checks off, because the newer keys are absent.
  EXPECT_FALSE(editor.GetCheck(kAllowRollForwardCheck));
  EXPECT_FALSE(editor.GetCheck(kAllowRetainCheck));
  // showStatusEdit false affects Shows only with its false argument; with true, Status is still
  // shown.
  EXPECT_FALSE(editor.Settings().Shows(custom::TypeSection::Status, false));
  EXPECT_TRUE(editor.Settings().Shows(custom::TypeSection::Status, true));
  // Layout needs an id in the box.
  EXPECT_TRUE(editor.IsEnabled(kLayoutButton));
  // A blank id counts as empty, so Layout is disabled.
  editor.SetId("  ");
  EXPECT_FALSE(editor.IsEnabled(kLayoutButton));
}

TEST_F(TypeDialogsTest, TheNoneTypeCannotBeDeletedAndEditingItWritesOnlyItsFlags) {
  CKXTaskTypes dialog = Open();
  ScriptedUi ui;
  // Row 0 is the None row.
  dialog.Select(0);
  dialog.OnDelete(ui);
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].text, kNoneTypeNotDeletable);
  EXPECT_EQ(host.MessageBoxes()[0].flags, host::MB_OK | host::MB_ICONSTOP);

  ui.fill = [](CKXTaskTypeEdit& e) {
    EXPECT_TRUE(e.IsNoneType());
    EXPECT_EQ(e.GetName(), "None");
    EXPECT_FALSE(e.IsEnabled(kIdEdit));
    EXPECT_FALSE(e.IsEnabled(kNameEdit));
    // Only flags can change on None, since id and name are disabled.
    e.SetCheck(kRollForwardCheck, true);
  };
  dialog.OnEdit(ui);
  EXPECT_EQ(dialog.GetSelection(), 0);
  ASSERT_TRUE(dialog.OnOK());
  host::CXMLValueCollection c;
  c.SetDocument(frame.shared);
  // None's flags are stored under tasks/typenone with no id or name, and the catalogue keeps its
  // three types.
  EXPECT_EQ(c.GetValue("tasks/typenone/rollforward"), "true");
  EXPECT_FALSE(c.ValueExists("tasks/typenone/name"));
  EXPECT_FALSE(c.ValueExists("tasks/typenone/id"));
  EXPECT_EQ(HostCatalogue().size(), 3u);
}

TEST_F(TypeDialogsTest, DeletingATypeInUseClearsItsReferencesAtOnceEvenWhenCancelled) {
  {
    CKXTaskTypes dialog = Open();
    ScriptedUi ui;
    SelectId(dialog, "CI");
    // First delete: No to the confirmation gives one box, and nothing changes.
    host.Answer({host::IDNO});  // not sure after all
    dialog.OnDelete(ui);
    // Second delete: Yes, then No to the in-use question, gives two more boxes and keeps CI and G1
    // as they were.
    host.Answer({host::IDYES, host::IDNO});  // in use: keep it
    dialog.OnDelete(ui);
    EXPECT_EQ(TypeOf("G1"), "CI");
    EXPECT_EQ(RowIds(dialog).size(), 4u);

    // Third delete: Yes twice removes the row and clears the references. This brings the boxes to
    // 5, with the in-use question at index 2 from the second delete.
    host.Answer({host::IDYES, host::IDYES});
    dialog.OnDelete(ui);
    const auto boxes = host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, kDeleteQuestion);
    EXPECT_EQ(boxes[0].flags, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2);
    EXPECT_EQ(boxes[2].text, custom::kTypeInUseQuestion);
    EXPECT_EQ(RowIds(dialog), (std::vector<std::string>{"", "RN", "PB"}));
    // The dialog is cancelled: it simply goes.
  }
  // The dialog is destroyed without OnOK, so the catalogue still has three types, yet the issue
  // and document references were already cleared.
  EXPECT_EQ(HostCatalogue().size(), 3u);
  EXPECT_EQ(TypeOf("G1"), "");
  EXPECT_EQ(Field(documents, "D1", "access"), "");
  // G2's list loses CI, and its type becomes RN, the only one left.
  EXPECT_EQ(TypeOf("G2"), "RN");  // one type left of two
  // Lowercase "rn" is not CI, so it stays.
  EXPECT_EQ(TypeOf("G3"), "rn");
}

TEST_F(TypeDialogsTest, DeletingAnUnusedTypeAsksOnceAndATableThatCannotBeCheckedKeepsIt) {
  CKXTaskTypes dialog = Open();
  ScriptedUi ui;
  SelectId(dialog, "PB");
  host.Answer({host::IDYES});
  // An unused type needs only the confirmation, so one box is shown.
  dialog.OnDelete(ui);
  EXPECT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(RowIds(dialog), (std::vector<std::string>{"", "CI", "RN"}));

  // With no code base, use cannot be checked, so after Yes a message says so and the row stays.
  CKXTaskTypes noTable(nullptr, "ZA");
  noTable.OnInitDialog();
  SelectId(noTable, "CI");
  host.Answer({host::IDYES});
  noTable.OnDelete(ui);
  EXPECT_EQ(host.MessageBoxes().back().text, kTypeUseUnknownMessage);
  EXPECT_EQ(RowIds(noTable).size(), 4u);
}

TEST_F(TypeDialogsTest, ARenameMovesIssuesOnOKOnlyAlsoInListsOfSeveralTypes) {
  // The first pass edits and is dropped without OnOK; the second stores.
  for (bool ok : {false, true}) {
    CKXTaskTypes dialog = Open();
    ScriptedUi ui;
    ui.fill = Set("CX", "Client Issue");
    SelectId(dialog, "CI");
    dialog.OnEdit(ui);
    // The row shows the new id at once, but G1 keeps CI until OK.
    EXPECT_EQ(dialog.Rows()[static_cast<std::size_t>(dialog.GetSelection())].id, "CX");
    EXPECT_EQ(TypeOf("G1"), "CI");
    if (!ok) continue;  // Cancel: catalogue and issues stay
    ASSERT_TRUE(dialog.OnOK());
  }
  // The renamed type is stored at the end, after RN and PB.
  EXPECT_EQ(HostCatalogue(), (std::vector<std::string>{"RN=Review Note", "PB=Planning", "CX=Client Issue"}));
  EXPECT_EQ(TypeOf("G1"), "CX");
  // In G2's list, CX takes CI's place.
  EXPECT_EQ(ListedTypesOf("G2"), (std::vector<std::string>{"RN", "CX"}));
  EXPECT_EQ(TypeOf("G3"), "rn");
  EXPECT_EQ(Field(documents, "D1", "access"), "CI");  // documents are not renamed
}

TEST_F(TypeDialogsTest, RenamesChainAndARenameOntoAnExistingTypeAsksAndMerges) {
  CKXTaskTypes dialog = Open();
  ScriptedUi ui;
  // CI to QQ, then QQ to ZZ: the issues of CI go to ZZ.
  SelectId(dialog, "CI");
  ui.fill = Set("QQ", "Client Issue");
  dialog.OnEdit(ui);
  SelectId(dialog, "QQ");
  ui.fill = Set("ZZ", "Client Issue");
  dialog.OnEdit(ui);
  // RN onto PB: Cancel keeps the editor open, OK merges RN's name and flags into PB.
  SelectId(dialog, "RN");
  ui.fill = Set("PB", "Planning and review");
  host.Answer({host::IDCANCEL});
  // Cancel to the rename-onto question returns Stay, so this ScriptedUi gives the editor up; the
  // next run answers OK and merges.
  dialog.OnEdit(ui);
  host.Answer({host::IDOK});
  dialog.OnEdit(ui);
  // Trace: the two renames close, the cancelled merge stays, and the confirmed merge closes.
  EXPECT_EQ(ui.results, (std::vector<Ok>{Ok::Closed, Ok::Closed, Ok::Stay, Ok::Closed}));
  EXPECT_EQ(host.MessageBoxes()[0].text, kRenameOntoExistingQuestion);
  EXPECT_EQ(host.MessageBoxes()[0].flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
  // PB, renamed to ZZ too, keeps its own entry beside RN's.
  SelectId(dialog, "PB");
  ui.fill = Set("PZ", "Planning and review");
  // The merged type follows PB's rename to PZ.
  dialog.OnEdit(ui);

  ASSERT_TRUE(dialog.OnOK());
  EXPECT_EQ(HostCatalogue(), (std::vector<std::string>{"ZZ=Client Issue", "PZ=Planning and review"}));
  host::CXMLValueCollection c;
  c.SetDocument(frame.shared);
  EXPECT_TRUE(custom::ReadTypeSettings(c, "PZ").rollForward);  // RN's flags went with it
  EXPECT_EQ(TypeOf("G1"), "ZZ");
  // G3's lowercase "rn" moved with RN through the merge and the rename, so here issue moves do not
  // depend on case.
  EXPECT_EQ(TypeOf("G3"), "PZ");
  // G2's list becomes PZ then ZZ, in place of RN and CI.
  EXPECT_EQ(ListedTypesOf("G2"), (std::vector<std::string>{"PZ", "ZZ"}));
}

TEST_F(TypeDialogsTest, DefaultsReplaceTheCatalogueButKeepPendingRenames) {
  CKXTaskTypes dialog = Open();
  ScriptedUi ui;
  SelectId(dialog, "RN");
  ui.fill = Set("RX", "Review Note");
  dialog.OnEdit(ui);
  host.Answer({host::IDNO});
  // No keeps all four rows.
  dialog.OnDefaults();
  EXPECT_EQ(RowIds(dialog).size(), 4u);
  host.Answer({host::IDYES});
  dialog.OnDefaults();
  // The text is at index 1 because the first box was the one answered No.
  EXPECT_EQ(host.MessageBoxes()[1].text, kRestoreDefaultsQuestion);
  // The defaults replace every catalogue row, including the pending RX.
  EXPECT_EQ(RowIds(dialog), (std::vector<std::string>{"", "CI", "CN", "RN"}));
  ASSERT_TRUE(dialog.OnOK());
  EXPECT_EQ(HostCatalogue().back(), "RN=Review note");
  // RX is gone from the catalogue, yet OK still moves G3 to RX.
  EXPECT_EQ(TypeOf("G3"), "RX");
}

TEST_F(TypeDialogsTest, ARefusedCatalogueKeepsTheDialogOpenAndMovesNoIssue) {
  CKXTaskTypes dialog = Open();
  ScriptedUi ui;
  SelectId(dialog, "CI");
  ui.fill = Set("CX", "Client Issue");
  dialog.OnEdit(ui);
  // With storing refused, OnOK fails, shows a message and moves no issue; issues move only after
  // the catalogue is stored.
  frame.refuseBlocks = true;
  EXPECT_FALSE(dialog.OnOK());
  EXPECT_EQ(host.MessageBoxes().back().text, kTypesNotStoredMessage);
  EXPECT_EQ(TypeOf("G1"), "CI");
  frame.refuseBlocks = false;
  // The pending rename survives the failed OK and is applied on the second.
  EXPECT_TRUE(dialog.OnOK());
  EXPECT_EQ(TypeOf("G1"), "CX");
}

}  // namespace
