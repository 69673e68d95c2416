/*
 * Tests TaskCopy's copying from a source client file into a destination client file. The path-only
 * overload copies a single issue store and asks before replacing one. The CODE4 overload copies
 * issues, their annotations, issue types and views as chosen in TaskCopyOptions, and reports
 * counts and skipped records in TaskCopyResult. Each fixture test starts from two empty client
 * files in a temporary directory, seeds their tables and settings blocks through the sync_test
 * helpers, runs the copy once or more, and reads the destination back by guid. Reruns must not
 * double records, and failed writes must throw CDBException and leave both files consistent.
 */
#include "sync/task_copy.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "store/client_file_schema.h"
#include "client_files.h"
#include "custom/issue_types.h"
#include "custom/type_references.h"
#include "tests/support/file_size_limit.h"
#include "store/db_exception.h"
#include "host/settings_collection.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "sync/copy_notifications.h"

namespace {

using sync_test::AddRecord;
using sync_test::Fields;
using sync_test::FindByGuid;
using sync_test::Guid;
using sync_test::Issue;
using sync_test::Stamp;

// Gives every test its own source and destination client file, so seeded rows never leak between
// tests.
class TaskCopyTest : public ::testing::Test {
 protected:
  // Creates both client files before any rows are added, so each table a test reads or writes
  // exists even when it stays empty.
  void SetUp() override {
    source = dir.File("src");
    destination = dir.File("dst");
    sync_test::CreateClientFile(c4, source);
    sync_test::CreateClientFile(c4, destination);
  }

  // The "ANN" and 'U' pair names the personal settings record whose views the views test reads
  // back with ReadSettings(c4, destination, 'U', "ANN").
  TaskCopyResult CopyWith(const TaskCopyOptions& options) {
    return TaskCopy::Copy(&c4, source, destination, "ANN", 'U', options);
  }
  // Table paths are the client file prefix plus a table suffix, so SourceTable("ts") is the "src"
  // path followed by "ts.dbf".
  std::string SourceTable(const char* suffix) const { return source + suffix + ".dbf"; }
  std::string DestinationTable(const char* suffix) const { return destination + suffix + ".dbf"; }

  // Declared first, so it is destroyed last: c4 and the path strings go before the temporary
  // directory is removed.
  testing_support::TempDir dir;
  CODE4 c4;
  std::string source;
  std::string destination;
};

// --- The older single-file store -------------------------------------------------

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
// Reads the whole file into one string; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Covers the path-only overload: empty paths fail, a missing destination store is written without
// a question, and an existing one is replaced only after OK.
TEST(TaskCopySimpleTest, CopiesTheIssueStoreAndAsksBeforeReplacingOne) {
  testing_support::TempDir dir;
  // Records each message box shown during the test and replies with the answers queued through
  // Answer.
  testing_support::ScopedRecordingServices host;
  const std::string source = dir.File("a");
  const std::string destination = dir.File("b");
  // The issue store sits beside the prefix as "ts.mdb", the same file name the destination is
  // checked under.
  WriteFile(source + "ts.mdb", "new issues");

  // Either path empty makes the copy fail before any file is touched.
  EXPECT_FALSE(TaskCopy::Copy("", destination));
  EXPECT_FALSE(TaskCopy::Copy(source, ""));

  // The destination has no store yet, so no message box may appear.
  EXPECT_TRUE(TaskCopy::Copy(source, destination));  // nothing to replace: no question
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_EQ(ReadFile(destination + "ts.mdb"), "new issues");

  // Once a store exists in the destination, the next copy has to ask before replacing it.
  WriteFile(destination + "ts.mdb", "old issues");
  // The answer is queued before the call because the question is asked inside Copy.
  host.Answer({host::IDCANCEL});
  EXPECT_FALSE(TaskCopy::Copy(source, destination));
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].text, "Are you sure you want to overwite the issues.");
  EXPECT_EQ(host.MessageBoxes()[0].flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
  EXPECT_EQ(ReadFile(destination + "ts.mdb"), "old issues");

  host.Answer({host::IDOK});
  EXPECT_TRUE(TaskCopy::Copy(source, destination));
  EXPECT_EQ(ReadFile(destination + "ts.mdb"), "new issues");
}

// dir.File("b") + "ts.mdb" is the same path as dir.File("bts.mdb"), so the file written here is
// the destination store that must survive a failed copy.
TEST(TaskCopySimpleTest, AMissingSourceIsReportedAndLeavesTheDestination) {
  testing_support::TempDir dir;
  testing_support::ScopedRecordingServices host;
  // Seeded so the test can show that a missing source leaves an existing destination store
  // untouched.
  WriteFile(dir.File("bts.mdb"), "old issues");
  EXPECT_FALSE(TaskCopy::Copy(dir.File("a"), dir.File("b")));
  EXPECT_EQ(ReadFile(dir.File("bts.mdb")), "old issues");
}

// --- Issues ----------------------------------------------------------------------

TEST_F(TaskCopyTest, NothingHappensWithoutPathsOrChoices) {
  // A source issue exists, so the failures below come from the empty paths alone and not from an
  // empty source.
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3));
  TaskCopyOptions options;
  options.copyIssues = true;
  // Even with copyIssues set, an empty source or destination path fails the copy.
  EXPECT_FALSE(TaskCopy::Copy(&c4, "", destination, "ANN", 'U', options).ok);
  EXPECT_FALSE(TaskCopy::Copy(&c4, source, "", "ANN", 'U', options).ok);
  // Default options choose nothing: the copy succeeds and writes no issue.
  const TaskCopyResult nothing = CopyWith(TaskCopyOptions{});
  EXPECT_TRUE(nothing.ok);
  EXPECT_TRUE(sync_test::AllRecords(c4, DestinationTable("ts")).empty());
}

// Source issues 1, 2, 3 and 6 arrive and 4 and 5 are filtered out. Issue 2's number 7 is held by
// destination issue 90 and issue 6's "1 " clashes with the just-copied "1", so both lose their
// number (2 cleared). Only issue 3 loses its document (1 cleared). The second run finds all four
// already there.
TEST_F(TaskCopyTest, CopiesIssuesUnderTheFilterAndNumberAndDocumentRules) {
  // The destination's documents decide which document ids a copied issue may keep.
  AddRecord(c4, DestinationTable("sh"), {{"kxguid", "DOCDST"}, {"prg", "ac"}});
  AddRecord(c4, DestinationTable("sh"), {{"kxguid", "DOCBOTH"}, {"prg", "ac"}});
  // Holds number 7, so source issue 2 cannot keep it.
  AddRecord(c4, DestinationTable("ts"), Issue(90, "7", 1));  // holds number 7

  // A 20000-character description checks that the long text survives whole, and the settings text
  // in exinfo must be carried over as it is.
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3, {{"docid", "DOCBOTH"}, {"desc", std::string(20000, 'd')},
                                                       {"exinfo", "<settings><tasks><types><e i=\"0\"><id>RN</id>"
                                                                  "</e></types></tasks></settings>"}}));
  // DOCSRC is not in the destination but maps to DOCDST through documentMap, so the issue keeps a
  // document.
  AddRecord(c4, SourceTable("ts"), Issue(2, "7", 3, {{"docid", "DOCSRC"}}));    // number taken, mapped document
  // DOCGONE is neither mapped nor present in the destination, so it is cleared, while the
  // unparseable exinfo is kept rather than rejected.
  AddRecord(c4, SourceTable("ts"), Issue(3, "8", 3, {{"docid", "DOCGONE"}, {"exinfo", "<unreadable"}}));
  AddRecord(c4, SourceTable("ts"), Issue(4, "9", 3, {{"status", "c"}}));        // completed, lower case
  AddRecord(c4, SourceTable("ts"), Issue(5, "10", 3, {{"cleared", "T"}}));      // cleared
  // The trailing space does not make "1 " a different number from "1" once issue 1 has been copied
  // ahead of it.
  AddRecord(c4, SourceTable("ts"), Issue(6, "1 ", 3));  // "1" is taken by issue 1 once it is copied

  // Maps source document ids to destination document ids; ids absent from the map are checked
  // against the destination as they stand.
  const IdMap documents = {{"DOCSRC", "DOCDST"}};
  TaskCopyOptions options;
  options.copyIssues = true;
  options.documentMap = &documents;
  // Every copied issue gets rollForwardValue in its "roll" field, as checked on issue 1.
  options.setRollForward = true;
  options.rollForwardValue = "T";
  const TaskCopyResult result = CopyWith(options);

  // 4 added (1, 2, 3, 6), 2 filtered (4, 5), 2 numbers cleared (2, 6), 1 document cleared (3).
  EXPECT_EQ(result.issuesAdded, 4);
  EXPECT_EQ(result.issuesFiltered, 2);
  EXPECT_EQ(result.issuesNumberCleared, 2);
  EXPECT_EQ(result.issuesDocumentCleared, 1);

  // The creation stamp is the source's day 3, not the time of the copy.
  Fields first = FindByGuid(c4, DestinationTable("ts"), Guid(1));
  EXPECT_EQ(first["id"], "1");
  EXPECT_EQ(first["docid"], "DOCBOTH");
  EXPECT_EQ(first["desc"].size(), 20000u);
  EXPECT_EQ(first["roll"], "T");
  EXPECT_EQ(first["createdon"], Stamp(3));
  EXPECT_NE(first["exinfo"].find("<id>RN</id>"), std::string::npos);

  // Number cleared because 7 is taken, and the document mapped to DOCDST.
  Fields taken = FindByGuid(c4, DestinationTable("ts"), Guid(2));
  EXPECT_EQ(taken["id"], "");
  EXPECT_EQ(taken["docid"], "DOCDST");
  Fields third = FindByGuid(c4, DestinationTable("ts"), Guid(3));
  EXPECT_EQ(third["docid"], "");              // document not in the destination
  EXPECT_EQ(third["exinfo"], "<unreadable");  // kept as it was rather than dropped
  // Completed (lower-case "c") and cleared issues are left out without the include options.
  EXPECT_TRUE(FindByGuid(c4, DestinationTable("ts"), Guid(4)).empty());
  EXPECT_TRUE(FindByGuid(c4, DestinationTable("ts"), Guid(5)).empty());
  // Cleared because "1" was taken by issue 1 earlier in the same run.
  EXPECT_EQ(FindByGuid(c4, DestinationTable("ts"), Guid(6))["id"], "");
  EXPECT_EQ(FindByGuid(c4, DestinationTable("ts"), Guid(90))["id"], "7");

  // A second run without overwrite adds nothing.
  const TaskCopyResult again = CopyWith(options);
  // Without overwriteExisting, issues already present by guid count as existing and are left
  // alone.
  EXPECT_EQ(again.issuesAdded, 0);
  EXPECT_EQ(again.issuesExisting, 4);
  EXPECT_EQ(sync_test::AllRecords(c4, DestinationTable("ts")).size(), 5u);
  // An empty list from CheckClientFile means the destination's tables are consistent after both
  // runs.
  EXPECT_TRUE(sync_test::CheckClientFile(destination).empty());
}

TEST_F(TaskCopyTest, IncludeOptionsLetCompletedAndClearedIssuesThrough) {
  AddRecord(c4, SourceTable("ts"), Issue(4, "9", 3, {{"status", "C"}, {"cleared", "T"}}));
  TaskCopyOptions options;
  options.copyIssues = true;
  options.includeCompleted = true;
  options.includeCleared = true;
  EXPECT_EQ(CopyWith(options).issuesAdded, 1);
  EXPECT_EQ(FindByGuid(c4, DestinationTable("ts"), Guid(4))["cleared"], "T");
}

// Each case seeds a pair of records under a new guid; the destination's copy is always stamped day
// 5. With onlyIfNewer, a source stamped on the same day still overwrites, so the comparison lets
// equal stamps through.
TEST_F(TaskCopyTest, OverwriteFollowsTheOverwriteAndOnlyIfNewerChoices) {
  struct Case {
    const char* name;
    bool overwrite;
    bool onlyIfNewer;
    int sourceDay;  // the destination's copy was modified on day 5
    const char* expectedSubject;
  };
  const Case cases[] = {
      {"no overwrite", false, false, 9, "dst"},
      {"overwrite", true, false, 1, "src"},
      {"only if newer, source older", true, true, 4, "dst"},
      {"only if newer, same time", true, true, 5, "src"},
      {"only if newer, source newer", true, true, 6, "src"},
  };
  // Starts at 100 so each case gets its own guid (101 to 105) and number, and cases cannot affect
  // one another.
  int n = 100;
  for (const Case& c : cases) {
    ++n;
    AddRecord(c4, DestinationTable("ts"), Issue(n, "D" + std::to_string(n), 5, {{"subject", "dst"}}));
    AddRecord(c4, SourceTable("ts"), Issue(n, "S" + std::to_string(n), c.sourceDay, {{"subject", "src"}}));
    TaskCopyOptions options;
    options.copyIssues = true;
    options.overwriteExisting = c.overwrite;
    options.onlyIfNewer = c.onlyIfNewer;
    CopyWith(options);
    Fields copied = FindByGuid(c4, DestinationTable("ts"), Guid(n));
    EXPECT_EQ(copied["subject"], c.expectedSubject) << c.name;
    // An overwritten issue takes the source's number when it is free.
    EXPECT_EQ(copied["id"], std::string(c.expectedSubject) == "src" ? "S" + std::to_string(n)
                                                                      : "D" + std::to_string(n))
        << c.name;
  }
  // Five cases give five destination records: overwriting replaces a record and never adds a
  // second one.
  EXPECT_EQ(sync_test::AllRecords(c4, DestinationTable("ts")).size(), 5u);
}

// The destination's id field is narrower than the 25-character number, and cutting it would give
// the 20 ones already held by issue 90. The copy clears the number instead of writing the cut
// form.
TEST_F(TaskCopyTest, ANumberTooWideForTheDestinationIsNotCutIntoAnother) {
  // A source whose numbers are wider than the destination's.
  const std::string wide = dir.File("wide");
  // Starts from the standard "ts" schema and widens only the id field to 30, so the wide source
  // differs from the destination in that field alone.
  app::TableSchema ts = app::ClientFileTable("ts");
  for (xbase::FieldDef& field : ts.fields) {
    if (field.name == "id") field.length = 30;
  }
  // Creates the wide table under the "wide" prefix; c4.errorText explains a failed create.
  DATA4* created = d4create(&c4, (wide + "ts.dbf").c_str(), ts.fields, ts.tags);
  ASSERT_NE(created, nullptr) << c4.errorText;
  d4close(created);
  // 25 characters fit the wide source but not the destination.
  const std::string number(25, '1');
  // Holds the cut form of the source number, so keeping the cut number would give two issues the
  // same number.
  AddRecord(c4, DestinationTable("ts"), Issue(90, std::string(20, '1'), 1));  // the cut form of it
  AddRecord(c4, wide + "ts.dbf", Issue(1, number, 3));

  TaskCopyOptions options;
  options.copyIssues = true;
  // The wide prefix replaces the fixture's source; the destination is the fixture's.
  const TaskCopyResult result = TaskCopy::Copy(&c4, wide, destination, "ANN", 'U', options);
  EXPECT_EQ(result.issuesAdded, 1);
  EXPECT_EQ(result.issuesNumberCleared, 1);
  EXPECT_EQ(FindByGuid(c4, DestinationTable("ts"), Guid(1))["id"], "");
}

// --- Annotations -----------------------------------------------------------------

Fields Annotation(const std::string& guid, const std::string& issue, const Fields& more = {}) {
  // An annotation links to its issue through "argument", which holds the issue's guid; keys in
  // more replace these defaults or add new ones.
  Fields fields = {{"kxguid", guid}, {"argument", issue}, {"type", "NOTE"}, {"content", "text of " + guid}};
  for (const auto& [name, value] : more) fields[name] = value;
  return fields;
}

// A1 is added with its object id mapped. A2 overwrites the destination's A2 even without
// overwriteExisting. A3 belongs to issue 2, which is completed and not copied, and A4 fails the
// filter, so the destination ends with two annotations.
TEST_F(TaskCopyTest, CopiesTheAnnotationsOfCopiedIssues) {
  AddRecord(c4, DestinationTable("sh"), {{"kxguid", "DOC1"}, {"prg", "ac"}});
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3));
  // Completed, so neither it nor its annotation A3 reaches the destination.
  AddRecord(c4, SourceTable("ts"), Issue(2, "2", 3, {{"status", "C"}}));  // not copied
  AddRecord(c4, SourceTable("an"), Annotation("A1", Guid(1), {{"objecttype", "MP"}, {"objectid", "OBJ-SRC"},
                                                                {"documentid", "DOC1"}}));
  AddRecord(c4, SourceTable("an"), Annotation("A2", Guid(1), {{"objecttype", "XX"}, {"objectid", "OBJ-SRC"},
                                                                {"documentid", "DOC-ELSEWHERE"}}));
  AddRecord(c4, SourceTable("an"), Annotation("A3", Guid(2)));
  // Excluded by the filter expression below.
  AddRecord(c4, SourceTable("an"), Annotation("A4", Guid(1), {{"role", "hidden"}}));
  // Already in the destination: overwritten, not doubled.
  AddRecord(c4, DestinationTable("an"), Annotation("A2", Guid(1), {{"content", "old"}}));

  // Object ids are mapped only for object type "MP", as A1 and A2 show.
  const IdMap objects = {{"OBJ-SRC", "OBJ-DST"}};
  // A non-null annotationFilter is what makes this run copy annotations; the expression decides
  // which ones.
  const std::string filter = "role <> 'hidden'";
  TaskCopyOptions options;
  options.copyIssues = true;
  options.annotationFilter = &filter;
  options.objectMap = &objects;
  const TaskCopyResult result = CopyWith(options);

  // A2 counts as overwritten, not added, so the destination holds one record per annotation guid.
  EXPECT_EQ(result.annotationsAdded, 1);
  EXPECT_EQ(result.annotationsOverwritten, 1);
  const auto annotations = sync_test::AllRecords(c4, DestinationTable("an"));
  ASSERT_EQ(annotations.size(), 2u);
  Fields a1 = FindByGuid(c4, DestinationTable("an"), "A1");
  // A1's objecttype is MP, so OBJ-SRC is looked up in objectMap.
  EXPECT_EQ(a1["objectid"], "OBJ-DST");  // mapped for object type MP
  EXPECT_EQ(a1["documentid"], "DOC1");
  EXPECT_EQ(a1["content"], "text of A1");
  Fields a2 = FindByGuid(c4, DestinationTable("an"), "A2");
  // A2's type XX keeps the source's object id even though the id is in the map.
  EXPECT_EQ(a2["objectid"], "OBJ-SRC");  // other object types keep their id
  EXPECT_EQ(a2["documentid"], "");       // document not in the destination
  EXPECT_EQ(a2["content"], "text of A2");
  EXPECT_TRUE(sync_test::CheckClientFile(destination).empty());
}

// Mapping OBJ to 60 characters would overflow the destination's object id field, so A1 is skipped
// and reported rather than written cut; A2's id is not in the map and is written as it stands.
TEST_F(TaskCopyTest, AnnotationsThatWouldBeCutAreSkippedAndReported) {
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3));
  AddRecord(c4, SourceTable("an"), Annotation("A1", Guid(1), {{"objecttype", "MP"}, {"objectid", "OBJ"}}));
  AddRecord(c4, SourceTable("an"), Annotation("A2", Guid(1), {{"objecttype", "MP"}, {"objectid", "SHORT"}}));
  const IdMap objects = {{"OBJ", std::string(60, 'o')}};  // mapped id wider than the field
  // An empty filter expression lets every annotation through.
  const std::string everything;
  TaskCopyOptions options;
  options.copyIssues = true;
  options.annotationFilter = &everything;
  options.objectMap = &objects;
  const TaskCopyResult result = CopyWith(options);

  // Only A2 is added; A1 shows up in skipped instead.
  EXPECT_EQ(result.annotationsAdded, 1);
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].kind, CopySkip::Kind::Annotation);
  EXPECT_EQ(result.skipped[0].id, "A1");
  EXPECT_NE(result.skipped[0].reason.find("object id"), std::string::npos);
  EXPECT_TRUE(FindByGuid(c4, DestinationTable("an"), "A1").empty());
  // DescribeCopyResult gives one line per summary, with the annotation counts at index 2 and each
  // skipped record at the end.
  const std::vector<std::string> lines = DescribeCopyResult(result);
  EXPECT_EQ(lines[2], "annotations: 1 added, 0 overwritten");
  EXPECT_EQ(lines.back(), "skipped annotation A1: " + result.skipped[0].reason);
}

// A filter that cannot be parsed skips annotation copying and reports it, without undoing the
// issues copied in the same run.
TEST_F(TaskCopyTest, ABrokenAnnotationFilterIsReportedAndTheIssuesStillArrive) {
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3));
  AddRecord(c4, SourceTable("an"), Annotation("A1", Guid(1)));
  // An incomplete expression, so the filter itself is invalid.
  const std::string broken = "role = ";
  TaskCopyOptions options;
  options.copyIssues = true;
  options.annotationFilter = &broken;
  // issuesAdded is 1 while annotationsAdded is 0: only the annotation step gives up.
  const TaskCopyResult result = CopyWith(options);
  EXPECT_EQ(result.issuesAdded, 1);
  EXPECT_EQ(result.annotationsAdded, 0);
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_NE(result.skipped[0].reason.find("annotation filter"), std::string::npos);
}

// Records deleted from the destination, and not yet packed away, are not
// there: an issue or annotation copied again arrives again instead of
// counting as already there, and a deleted document is no document.
TEST_F(TaskCopyTest, RecordsDeletedInTheDestinationAreGone) {
  // DOC1 exists only as a deleted record, so the copied issue's docid must be cleared.
  AddRecord(c4, DestinationTable("sh"), {{"kxguid", "DOC1"}, {"prg", "ac"}});
  sync_test::DeleteRecord(c4, DestinationTable("sh"), "DOC1");
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3, {{"docid", "DOC1"}}));
  // The deleted destination issue has the same guid as the source issue; if it were seen, the copy
  // would count it as existing instead of adding.
  AddRecord(c4, DestinationTable("ts"), Issue(1, "1", 3, {{"subject", "deleted"}}));
  sync_test::DeleteRecord(c4, DestinationTable("ts"), Guid(1));
  AddRecord(c4, SourceTable("an"), Annotation("A1", Guid(1)));
  AddRecord(c4, DestinationTable("an"), Annotation("A1", Guid(1), {{"content", "deleted"}}));
  sync_test::DeleteRecord(c4, DestinationTable("an"), "A1");
  const std::string everything;
  TaskCopyOptions options;
  options.copyIssues = true;
  options.annotationFilter = &everything;
  const TaskCopyResult result = CopyWith(options);
  EXPECT_EQ(result.issuesAdded, 1);
  // The deleted record is not counted as existing.
  EXPECT_EQ(result.issuesExisting, 0);
  // The document reference is cleared because the only DOC1 record is deleted.
  EXPECT_EQ(result.issuesDocumentCleared, 1);
  EXPECT_EQ(result.annotationsAdded, 1);
  const Fields issue = FindByGuid(c4, DestinationTable("ts"), Guid(1));
  EXPECT_EQ(issue.at("subject"), "Issue 1");
  EXPECT_EQ(issue.at("docid"), "");
  EXPECT_EQ(FindByGuid(c4, DestinationTable("an"), "A1")["content"], "text of A1");
  EXPECT_TRUE(sync_test::CheckClientFile(destination).empty());
}

// Issues and annotations are written together at the end of each run; when
// that write fails, the copy fails with the database exception.
TEST_F(TaskCopyTest, AFailedWriteAtTheEndOfARunFailsTheCopy) {
  // The annotation's 100000-character content is larger than any of the issue table's files, which
  // the limit chosen below relies on.
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3));
  AddRecord(c4, SourceTable("an"), Annotation("A1", Guid(1), {{"content", std::string(100000, 'c')}}));
  const std::string everything;
  TaskCopyOptions issuesOnly;
  issuesOnly.copyIssues = true;
  // Returns the exception text, or "the copy answered" when no exception comes, so that outcome
  // fails the prefix check.
  auto failureUnder = [&](rlim_t limit, const TaskCopyOptions& options) -> std::string {
    try {
      // The limit lasts only for this scope, so it is lifted again before the assertions and the
      // later checks.
      const testing_support::FileSizeLimit files(limit);
      CopyWith(options);
    } catch (const CDBException& e) {
      return e.what();
    }
    return "the copy answered";
  };

  // The issues' run: nothing may be written.
  EXPECT_EQ(failureUnder(1, issuesOnly).rfind("[Quorvane] [CodeBaseRowset] ", 0), 0u);

  // The annotations' run: the issue, overwritten in place, stays within its
  // files; the annotation's long text cannot be written.
  destination = dir.File("fresh");
  // A fresh destination lets the issues-only run add the issue before the limited run.
  sync_test::CreateClientFile(c4, destination);
  ASSERT_EQ(CopyWith(issuesOnly).issuesAdded, 1);
  // The largest of the issue table's .dbf, .fpt and .cdx files. Under this limit the issue can be
  // overwritten in place, but the annotation's long memo cannot be written.
  std::uintmax_t issueFiles = 0;
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    issueFiles = std::max(issueFiles, std::filesystem::file_size(destination + "ts" + ext));
  }
  // Adds overwriteExisting and the empty filter, so the issue is rewritten in place and the
  // annotation copy is attempted.
  TaskCopyOptions withAnnotations = issuesOnly;
  withAnnotations.overwriteExisting = true;
  withAnnotations.annotationFilter = &everything;
  // Files and records are captured before the failing run and compared afterwards by
  // ExpectIntactAfterFailure.
  const auto before = sync_test::Snapshot(dir.path().string());
  const auto recordsBefore = sync_test::RecordsOf(c4, {source, destination});
  EXPECT_EQ(failureUnder(issueFiles, withAnnotations).rfind("[Quorvane] [CodeBaseRowset] ", 0), 0u);
  // The copy changes the destination in place: the issues' run written
  // before the annotations failed stays, no file is left behind, both files
  // are consistent when next opened, and nothing that was there is lost.
  sync_test::ExpectIntactAfterFailure(c4, dir.path().string(), before, {source, destination}, recordsBefore);
}

// An issue without an identifier could never be found in the destination
// again: it is skipped and reported instead of added by every copy.
TEST_F(TaskCopyTest, IssuesWithoutAnIdentifierAreSkippedAndReported) {
  // An empty kxguid leaves the issue without an identifier, so it can never be matched again.
  AddRecord(c4, SourceTable("ts"), Issue(1, "1", 3, {{"kxguid", ""}}));
  AddRecord(c4, SourceTable("ts"), Issue(2, "2", 3));
  TaskCopyOptions options;
  options.copyIssues = true;
  // Two runs show the issue is skipped every time rather than added once and then found.
  for (int run = 0; run < 2; ++run) {
    const TaskCopyResult result = CopyWith(options);
    EXPECT_EQ(result.issuesAdded, run == 0 ? 1 : 0);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].kind, CopySkip::Kind::Issue);
    // The skip is reported under the issue's number, "1", since it has no guid to report.
    EXPECT_EQ(result.skipped[0].id, "1");
    EXPECT_EQ(result.skipped[0].reason, kNoIdentifierReason);
  }
  // Only issue 2 reached the destination, once, across both runs.
  EXPECT_EQ(sync_test::AllRecords(c4, DestinationTable("ts")).size(), 1u);
}

// --- Types and views ---------------------------------------------------------------

std::string Block(const std::vector<Fields>& types, const std::vector<Fields>& views, const Fields& typeNone = {}) {
  // Builds a settings block: each type and each view becomes a fresh element of tasks/types or
  // tasks/views holding its key/value pairs, and typeNone fills tasks/typenone.
  host::CXMLValueCollection c;
  for (const Fields& type : types) {
    const std::string path = c.GetUniqueArrayElement("tasks/types", -1);
    for (const auto& [key, value] : type) c.SetValue(path + "/" + key, value);
  }
  for (const Fields& view : views) {
    const std::string path = c.GetUniqueArrayElement("tasks/views", -1);
    for (const auto& [key, value] : view) c.SetValue(path + "/" + key, value);
  }
  // Keys under typenone are not part of any array element, so the overwrite test can check them
  // separately.
  for (const auto& [key, value] : typeNone) c.SetValue("tasks/typenone/" + key, value);
  return c.GetXML();
}

// The elements of an array of a block, as "id=name" texts in order.
std::vector<std::string> Elements(const std::string& xml, const std::string& array, const std::string& key = "name") {
  // A key an element lacks comes back empty, as "CI=" for a flag removed by overwriting.
  host::CXMLValueCollection c;
  c.SetXML(xml);
  std::vector<std::string> out;
  for (int i = 0; i < c.GetArrayCount(array); ++i) {
    const std::string path = c.GetArrayElement(array, i);
    out.push_back(c.GetValue(path + "/id") + "=" + c.GetValue(path + "/" + key));
  }
  return out;
}

std::string ValueIn(const std::string& xml, const std::string& path) {
  host::CXMLValueCollection c;
  c.SetXML(xml);
  // Returns "<absent>" so a missing key can be told apart from one stored empty.
  return c.ValueExists(path) ? c.GetValue(path) : "<absent>";
}

// Without overwriteTypes, RN is appended after the destination's CI and CI keeps its own values.
// With it, both types are replaced by the source's elements whole, so a flag only the destination
// had disappears, and typenone is taken from the source too.
TEST_F(TaskCopyTest, TypesAreAddedAndWithOverwriteReplacedWithTheirFlags) {
  sync_test::AddSettings(c4, source, 'C', "KX",
                         Block({{{"id", "RN"}, {"name", "Review Note"}, {"rollforward", "true"}},
                                {{"id", "CI"}, {"name", "Client Issue (new)"}, {"archive", "true"}}},
                               {}, {{"showPriorityNew", "false"}}));
  // The destination's CI has a reviewnote flag the source lacks, and typenone archive is set only
  // here.
  sync_test::AddSettings(c4, destination, 'C', "KX",
                         Block({{{"id", "CI"}, {"name", "Client Issue"}, {"reviewnote", "true"}}}, {},
                               {{"archive", "true"}}));
  TaskCopyOptions options;
  options.copyTypes = true;
  CopyWith(options);
  std::string xml = sync_test::ReadSettings(c4, destination, 'C', "KX");
  EXPECT_EQ(Elements(xml, "tasks/types"), (std::vector<std::string>{"CI=Client Issue", "RN=Review Note"}));
  EXPECT_EQ(Elements(xml, "tasks/types", "rollforward")[1], "RN=true");
  // Without overwriteTypes, the destination's typenone values stay.
  EXPECT_EQ(ValueIn(xml, "tasks/typenone/archive"), "true");  // untouched without overwrite

  options.overwriteTypes = true;
  const TaskCopyResult result = CopyWith(options);
  // Both RN and CI count as overwritten, although RN was just added unchanged from the source.
  EXPECT_EQ(result.typesOverwritten, 2);
  xml = sync_test::ReadSettings(c4, destination, 'C', "KX");
  EXPECT_EQ(Elements(xml, "tasks/types"), (std::vector<std::string>{"CI=Client Issue (new)", "RN=Review Note"}));
  EXPECT_EQ(Elements(xml, "tasks/types", "archive")[0], "CI=true");
  EXPECT_EQ(Elements(xml, "tasks/types", "reviewnote")[0], "CI=");  // a flag the source lacks goes
  // With overwrite, typenone is replaced as a whole: the destination's archive key goes and the
  // source's showPriorityNew arrives.
  EXPECT_EQ(ValueIn(xml, "tasks/typenone/archive"), "<absent>");
  EXPECT_EQ(ValueIn(xml, "tasks/typenone/showPriorityNew"), "false");
  // Views were not chosen, so viewsChanged stays false.
  EXPECT_FALSE(result.viewsChanged);
}

// Agrees to every question and records each type id followed by ";", so the test can check which
// types were asked about and in what order.
class AnswerYes : public custom::TypeReferenceQuestion {
 public:
  bool ConfirmClearTypeReferences(std::string_view typeId) override {
    asked += std::string(typeId) + ";";
    return true;
  }
  std::string asked;
};

// replaceTypes removes destination types the source lacks. OLD is unused and goes. IU is
// referenced by an issue in lower case ("iu") and DU by a document's access field, so without a
// question both stay and are reported as skipped. With AnswerYes both go and their references are
// cleared.
TEST_F(TaskCopyTest, ReplacingTypesKeepsTypesInUseUnlessTheQuestionAllowsIt) {
  sync_test::AddSettings(c4, source, 'C', "KX", Block({{{"id", "RN"}, {"name", "Review Note"}}}, {}));
  sync_test::AddSettings(c4, destination, 'C', "KX",
                         Block({{{"id", "RN"}, {"name", "Review Note"}},
                                {{"id", "OLD"}, {"name", "Unused"}},
                                {{"id", "IU"}, {"name", "In use by an issue"}},
                                {{"id", "DU"}, {"name", "In use by a document"}}},
                               {}));
  // The type is stored in lower case, yet it still holds IU.
  AddRecord(c4, DestinationTable("ts"), Issue(1, "1", 3, {{"type", "iu"}}));
  AddRecord(c4, DestinationTable("sh"), {{"kxguid", "DOC1"}, {"access", "DU"}});

  TaskCopyOptions options;
  options.copyTypes = true;
  options.replaceTypes = true;
  TaskCopyResult result = CopyWith(options);
  // Only OLD is removed in this first run.
  EXPECT_EQ(result.typesRemoved, 1);
  ASSERT_EQ(result.skipped.size(), 2u);
  EXPECT_EQ(result.skipped[0].kind, CopySkip::Kind::Type);
  // Types are examined from the end of the list, so DU is reported first.
  EXPECT_EQ(result.skipped[0].id, "DU");  // walked from the last type
  EXPECT_EQ(result.skipped[1].id, "IU");
  EXPECT_EQ(Elements(sync_test::ReadSettings(c4, destination, 'C', "KX"), "tasks/types"),
            (std::vector<std::string>{"RN=Review Note", "IU=In use by an issue", "DU=In use by a document"}));

  AnswerYes yes;
  options.typeQuestion = &yes;
  result = CopyWith(options);
  // Asked in the same last-to-first order.
  EXPECT_EQ(yes.asked, "DU;IU;");
  EXPECT_EQ(result.typesRemoved, 2);
  EXPECT_EQ(Elements(sync_test::ReadSettings(c4, destination, 'C', "KX"), "tasks/types"),
            (std::vector<std::string>{"RN=Review Note"}));
  // Confirming the question clears the issue's type and the document's access field.
  EXPECT_EQ(FindByGuid(c4, DestinationTable("ts"), Guid(1))["type"], "");
  EXPECT_EQ(sync_test::AllRecords(c4, DestinationTable("sh"))[0]["access"], "");
}

// An issue of type "--" carries its types in exinfo. ML is listed there in lower case and still
// counts as in use, so it is kept and skipped.
TEST_F(TaskCopyTest, ReplacingTypesKeepsATypeThatIssuesHoldAmongSeveral) {
  sync_test::AddSettings(c4, source, 'C', "KX", Block({{{"id", "RN"}, {"name", "Review Note"}}}, {}));
  sync_test::AddSettings(c4, destination, 'C', "KX",
                         Block({{{"id", "RN"}, {"name", "Review Note"}}, {{"id", "ML"}, {"name", "In a list"}}}, {}));
  // SetChosenIssueTypes stores the list "RN", "ml" in the issue's exinfo.
  AddRecord(c4, DestinationTable("ts"),
            Issue(1, "1", 3, {{"type", "--"}, {"exinfo", custom::SetChosenIssueTypes("", {"RN", "ml"})}}));
  TaskCopyOptions options;
  options.copyTypes = true;
  options.replaceTypes = true;
  const TaskCopyResult result = CopyWith(options);
  // ML is the only type the source lacks, and it is held by the issue, so nothing is removed.
  EXPECT_EQ(result.typesRemoved, 0);
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].id, "ML");
}

// Views come from both the source's shared ('C', "KX") and personal ('U', "ANN") blocks. The first
// run adds only missing ids, new to the shared block and p1 to the personal one; mine already
// exists in the destination's personal block. Each changing run calls both host callbacks once.
TEST_F(TaskCopyTest, ViewsAreMergedIntoBothBlocksAndTheHostIsNotified) {
  sync_test::AddSettings(c4, source, 'C', "KX",
                         Block({}, {{{"id", "all"}, {"name", "All (src)"}, {"filter", "x"}},
                                    {{"id", "mine"}, {"name", "Mine (src)"}, {"active", "true"}},
                                    {{"id", "new"}, {"name", "New"}}}));
  // The personal block's views go to the destination's personal block.
  sync_test::AddSettings(c4, source, 'U', "ANN", Block({}, {{{"id", "p1"}, {"name", "Personal (src)"}}}));
  sync_test::AddSettings(c4, destination, 'C', "KX",
                         Block({}, {{{"id", "all"}, {"name", "All"}, {"sort", "id"}},
                                    {{"id", ""}, {"name", "No id"}},
                                    {{"id", "gone"}, {"name", "Not in the source"}}}));
  sync_test::AddSettings(c4, destination, 'U', "ANN", Block({}, {{{"id", "mine"}, {"name", "Mine"}}}));

  std::vector<std::string> notified;
  // Installs two callbacks on c4 for this scope; each call is recorded with its code and
  // parameter.
  ScopedHostNotifications callbacks(
      &c4, [&](int code, long p) { notified.push_back("first " + std::to_string(code) + "," + std::to_string(p)); },
      [&](int code, long p) { notified.push_back("second " + std::to_string(code) + "," + std::to_string(p)); });

  TaskCopyOptions options;
  options.copyViews = true;
  // 2 added: new to the shared block and p1 to the personal block.
  TaskCopyResult result = CopyWith(options);
  EXPECT_EQ(result.viewsAdded, 2);
  // Each callback is called exactly once for the run, with code 65 and parameter 0.
  EXPECT_EQ(notified, (std::vector<std::string>{"first 65,0", "second 65,0"}));
  // Views without an id and views missing from the source stay when replaceViews is off.
  EXPECT_EQ(Elements(sync_test::ReadSettings(c4, destination, 'C', "KX"), "tasks/views"),
            (std::vector<std::string>{"all=All", "=No id", "gone=Not in the source", "new=New"}));
  EXPECT_EQ(Elements(sync_test::ReadSettings(c4, destination, 'U', "ANN"), "tasks/views"),
            (std::vector<std::string>{"mine=Mine", "p1=Personal (src)"}));

  // Replace and overwrite: views the source lacks go, existing ones take the
  // source's values, and a view moves to the block of the source's kind.
  options.replaceViews = true;
  // With both replace and overwrite, the views without an id and "gone" leave, and mine moves to
  // the shared block because the source holds it there.
  options.overwriteViews = true;
  notified.clear();
  result = CopyWith(options);
  // Two views are reported as removed.
  EXPECT_EQ(result.viewsRemoved, 2);
  EXPECT_EQ(notified.size(), 2u);
  const std::string shared = sync_test::ReadSettings(c4, destination, 'C', "KX");
  EXPECT_EQ(Elements(shared, "tasks/views"),
            (std::vector<std::string>{"all=All (src)", "new=New", "mine=Mine (src)"}));
  EXPECT_EQ(Elements(shared, "tasks/views", "sort")[0], "all=");  // a key the source lacks goes
  EXPECT_EQ(Elements(shared, "tasks/views", "active")[2], "mine=true");
  EXPECT_EQ(Elements(sync_test::ReadSettings(c4, destination, 'U', "ANN"), "tasks/views"),
            (std::vector<std::string>{"p1=Personal (src)"}));

  // Nothing changes the third time: no notification.
  options.overwriteViews = false;
  // Replace stays on but overwrite is off, and the blocks already match the source.
  notified.clear();
  // No change means viewsChanged is false and no callback is called.
  EXPECT_FALSE(CopyWith(options).viewsChanged);
  EXPECT_TRUE(notified.empty());
}

// The first run creates the missing shared record empty and writes no types into it. The
// unreadable personal record is left as it is and reported once. The second run finds the shared
// record and fills it.
TEST_F(TaskCopyTest, AMissingSharedRecordIsCreatedEmptyAndUnreadableSettingsAreLeftAlone) {
  sync_test::AddSettings(c4, source, 'C', "KX", Block({{{"id", "RN"}, {"name", "Review Note"}}}, {}));
  // Invalid XML in the destination's personal block.
  sync_test::AddSettings(c4, destination, 'U', "ANN", "<not xml");
  sync_test::AddSettings(c4, source, 'U', "ANN", Block({}, {{{"id", "p1"}, {"name", "P"}}}));
  TaskCopyOptions options;
  options.copyTypes = true;
  options.copyViews = true;
  const TaskCopyResult result = CopyWith(options);
  // Left empty after the first run, even though copyTypes is set.
  EXPECT_EQ(sync_test::ReadSettings(c4, destination, 'C', "KX"), "");
  EXPECT_EQ(sync_test::ReadSettings(c4, destination, 'U', "ANN"), "<not xml");
  // The single skip is the unreadable personal block.
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_NE(result.skipped[0].reason.find("not readable"), std::string::npos);

  // Runs the copy again with the same options on the same files.
  CopyWith(options);  // the next run fills the record made by the first
  EXPECT_EQ(Elements(sync_test::ReadSettings(c4, destination, 'C', "KX"), "tasks/types"),
            (std::vector<std::string>{"RN=Review Note"}));
  EXPECT_TRUE(sync_test::CheckClientFile(destination).empty());
}

}  // namespace
