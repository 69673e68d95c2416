// The rowset over an engine table: opening, cursors, reading and writing by
// field type, extra columns, seeking, counting and errors.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>

#include "platform/guid.h"
#include "store/codebase_rowset.h"
#include "store/rowset_list.h"
#include "tests/store/issue_table.h"
#include "tests/support/file_size_limit.h"

namespace {

using store_test::IssueTable;
using VariantVariable::Variable;

std::string TrimmedCopy(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Ids(CodeBaseRowset::Rowset& rows) {
  std::vector<std::string> ids;
  for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) ids.push_back(rows.GetValue("id", true).ToString());
  return ids;
}

TEST(CodeBaseRowset, OpensByPathOrByAliasAndMissingTableIsNoError) {
  IssueTable t({"3", "1", "2"});
  {
    CodeBaseRowset::Rowset byAlias(&t.code, "ts", "T14");
    EXPECT_TRUE(byAlias.IsOpen());
    EXPECT_EQ(byAlias.GetTable(), t.table);  // the table the environment already has open
    EXPECT_EQ(Ids(byAlias), (std::vector<std::string>{"1", "2", "3"}));
  }
  EXPECT_NE(d4data(&t.code, "ts"), nullptr);  // not closed by a rowset that did not open it

  CodeBaseRowset::Rowset byPath(&t.code, t.path, "t1");
  EXPECT_TRUE(byPath.IsOpen());
  EXPECT_NE(byPath.GetTable(), t.table);
  EXPECT_EQ(byPath.GetIndex(), "T1");  // the tag's own name
  EXPECT_EQ(byPath.GetRecordCount(), 3);

  CodeBaseRowset::Rowset missing(&t.code, t.dir.File("nothere.dbf"), "T1");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.GetRecordCount(), 0);
  EXPECT_TRUE(missing.GetValue("id").IsEmpty());
  EXPECT_TRUE(missing.IsEOF());
  EXPECT_EQ(missing.Seek("1", "T14"), -1);
  EXPECT_EQ(t.code.errorCode, 0);
}

// A table stays open while any rowset uses it: the rowset that opened it by
// path hands it to one that found it by its alias.
TEST(CodeBaseRowset, ATableSharedByAliasOutlivesTheRowsetThatOpenedIt) {
  IssueTable t({"3", "1", "2"});
  d4close(t.table);  // only the rowsets have the table now
  t.table = nullptr;
  auto owner = std::make_unique<CodeBaseRowset::Rowset>(&t.code, t.path, "T14");
  ASSERT_TRUE(owner->IsOpen());
  CodeBaseRowset::Rowset byAlias(&t.code, "ts", "T14");
  ASSERT_EQ(byAlias.GetTable(), owner->GetTable());
  owner.reset();
  EXPECT_EQ(Ids(byAlias), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_NE(d4data(&t.code, "ts"), nullptr);
}

// Errors belong to the call that caused them: closing a rowset neither
// clears an error that other code raised nor leaves one of its own.
TEST(CodeBaseRowset, ClosingARowsetLeavesOtherCodesErrorAlone) {
  IssueTable t({"1"});
  {
    CodeBaseRowset::Rowset rows(&t.code, t.path, "T14");
    error4set(&t.code, -99);
  }
  EXPECT_EQ(t.code.errorCode, -99);
  error4set(&t.code, 0);
}

// A write batch left unfinished (an error on its way out of the scope) that
// then fails to write leaves the environment's error as it was: a later,
// unrelated call does not raise it.
TEST(CodeBaseRowset, AnUnfinishedBatchThatFailsLeavesNoErrorBehind) {
  IssueTable t({"1"});
  CodeBaseRowset::Rowset rows(&t.code, t.path, "T14");
  rows.MoveFirst();
  {
    const testing_support::FileSizeLimit limit(1);
    xbase::WriteBatch batch(rows.GetTable());
    // The change itself may already fail (the index's change counter is
    // written through under the lock); what matters is what the batch's end
    // leaves behind.
    try {
      rows.SetValue("desc", Variable(std::string(5000, 'd')), true);
    } catch (const CDBException&) {
    }
  }
  EXPECT_EQ(t.code.errorCode, 0) << t.code.errorText;
  CodeBaseRowset::Rowset other(&t.code, "ts", "T14");
  EXPECT_NO_THROW(other.MoveFirst());
}

TEST(CodeBaseRowset, RegistersPerEnvironment) {
  IssueTable t;
  EXPECT_TRUE(CodeBaseRowset::CRowsetList::Of(&t.code).empty());
  {
    CodeBaseRowset::Rowset a(&t.code, "ts");
    CodeBaseRowset::Context context(&t.code);
    CodeBaseRowset::Rowset b(&context, "ts");
    EXPECT_EQ(CodeBaseRowset::CRowsetList::Of(&t.code), (std::vector<CodeBaseRowset::Rowset*>{&b, &a}));
  }
  EXPECT_TRUE(CodeBaseRowset::CRowsetList::Of(&t.code).empty());
  CodeBaseRowset::ScopedCurrentEnvironment current(&t.code);
  CodeBaseRowset::Rowset fromThread(static_cast<const CodeBaseRowset::Context*>(nullptr), "ts");
  EXPECT_EQ(fromThread.GetCodeBase(), &t.code);
}

TEST(CodeBaseRowset, RowsetsOnOneTableKeepTheirOwnCursors) {
  IssueTable t({"1", "2", "3", "4"});
  CodeBaseRowset::Rowset byId(&t.code, "ts", "T14");
  CodeBaseRowset::Rowset byGuid(&t.code, "ts", "T1");
  ASSERT_EQ(byId.GetTable(), byGuid.GetTable());

  byId.MoveFirst();
  byId.MoveNext();
  byGuid.MoveLast();
  EXPECT_EQ(byId.GetValue("id", true).ToString(), "2");
  EXPECT_EQ(byGuid.GetValue("id", true).ToString(), "4");
  byGuid.MovePrevious();
  byId.MoveNext();
  EXPECT_EQ(byId.GetValue("id", true).ToString(), "3");
  EXPECT_EQ(byGuid.GetValue("id", true).ToString(), "3");
  byGuid.MoveToEOF();
  EXPECT_TRUE(byGuid.IsEOF());
  EXPECT_FALSE(byId.IsEOF());
  EXPECT_EQ(byId.GetPosition(), 2);

  // A pending new record survives another rowset walking the table.
  byId.AddNew();
  byId.SetValue("id", Variable("9"));
  EXPECT_EQ(Ids(byGuid).size(), 4u);
  EXPECT_EQ(byId.GetRecordNumber(), 0);
  EXPECT_EQ(byId.GetValue("id", true).ToString(), "9");
  byId.Update();
  EXPECT_EQ(byId.GetRecordNumber(), 5);
  EXPECT_EQ(Ids(byGuid).size(), 5u);

  // Moving away from a new record abandons it; Update then has nothing to do.
  byId.AddNew();
  byId.SetValue("id", Variable("10"));
  byId.MoveFirst();
  EXPECT_TRUE(byId.Update());
  EXPECT_EQ(byId.GetRecordCount(), 5);
  EXPECT_EQ(d4reccount(t.table), 5);
}

TEST(CodeBaseRowset, ReadsValuesByFieldType) {
  testing_support::TempDir dir;
  const std::string path = store_test::CreateTable(
      dir, "mixed",
      {{"name", 'C', 10, 0}, {"flag", 'L', 1, 0}, {"whole", 'N', 6, 0}, {"money", 'N', 8, 2},
       {"ratio", 'N', 12, 6}, {"day", 'D', 8, 0}, {"note", 'M', 10, 0}},
      {});
  CODE4 code;
  DATA4* d4 = d4open(&code, path.c_str());
  ASSERT_NE(d4, nullptr);
  store_test::AppendRecord(d4, {{"name", " ab"}, {"flag", "T"}, {"whole", "42"}, {"money", "-12.50"},
                                {"ratio", "0.123456"}, {"day", "20240229"}, {"note", "  memo  "}});
  store_test::AppendRecord(d4, {});
  CodeBaseRowset::Rowset rows(&code, "mixed");
  rows.MoveFirst();
  EXPECT_EQ(rows.GetValue("name").ToString(), " ab       ");
  EXPECT_EQ(rows.GetValue("name", true).ToString(), "ab");
  EXPECT_EQ(rows.GetValue("flag").Type(), platform::VT_I4);
  EXPECT_EQ(rows.GetValue("flag").ToInteger(), 1);
  EXPECT_EQ(rows.GetValue("whole").ToInteger(), 42);
  EXPECT_TRUE(rows.GetValue("whole").IsNumeric());
  EXPECT_EQ(rows.GetValue("money").ToString(), "-12.5");
  EXPECT_DOUBLE_EQ(rows.GetValue("ratio").ToDouble(), 0.123456);
  EXPECT_EQ(rows.GetValue("day").Type(), platform::VT_DATE);
  EXPECT_EQ(rows.GetValue("day").ToString(), "2024-02-29");
  EXPECT_EQ(rows.GetValue("note", true).ToString(), "memo");
  EXPECT_TRUE(rows.GetValue("nosuch").IsEmpty());
  EXPECT_EQ(rows.GetValueAt(3).ToInteger(), 42);

  EXPECT_EQ(rows.GetFieldType("day"), platform::VT_DATE);
  EXPECT_EQ(rows.GetFieldType("flag"), platform::VT_BOOL);
  EXPECT_EQ(rows.GetFieldType("money"), platform::VT_R8);
  EXPECT_EQ(rows.GetFieldType("whole"), platform::VT_INT);
  EXPECT_EQ(rows.GetFieldType("note"), platform::VT_BSTR);
  EXPECT_EQ(rows.GetFieldType("nosuch"), platform::VT_NULL);
  EXPECT_EQ(rows.GetFieldLength("name"), 10);
  EXPECT_EQ(rows.GetFieldLength("nosuch"), -1);

  const auto record = rows.GetRecord();
  EXPECT_EQ(record.GetColumnCount(), 7);
  EXPECT_EQ(record.Get("WHOLE").ToInteger(), 42);
  EXPECT_EQ(record.GetAt(1).ToString(), " ab       ");

  EXPECT_EQ(rows.Evaluate("whole * 2").ToInteger(), 84);
  EXPECT_EQ(rows.Evaluate("flag").Type(), platform::VT_BOOL);
  EXPECT_EQ(rows.Evaluate("trim(name) + 'c'").ToString(), " abc");
  EXPECT_TRUE(rows.Evaluate("whole +").IsEmpty());  // does not parse: empty, no error
  EXPECT_EQ(code.errorCode, 0);

  rows.MoveNext();  // a blank record
  EXPECT_EQ(rows.GetValue("whole").ToInteger(), 0);
  EXPECT_TRUE(rows.GetValue("day").IsEmpty());
  EXPECT_EQ(rows.GetValue("flag").ToInteger(), 0);
}

TEST(CodeBaseRowset, WritesValuesByFieldType) {
  testing_support::TempDir dir;
  const std::string path = store_test::CreateTable(
      dir, "mixed", {{"name", 'C', 5, 0}, {"flag", 'L', 1, 0}, {"whole", 'N', 6, 0}, {"money", 'N', 8, 2},
                     {"day", 'D', 8, 0}, {"note", 'M', 10, 0}},
      {});
  CODE4 code;
  CodeBaseRowset::Rowset rows(&code, path);
  ASSERT_TRUE(rows.IsOpen());
  rows.AddNew();
  rows.SetValue("name", Variable("abcdefgh"));
  rows.SetValue("whole", Variable("17"));
  rows.SetValue("money", Variable(3.25));
  rows.SetValue("day", Variable::Date(45000.75));
  rows.SetValue("note", Variable(std::string(20000, 'm')), true);  // a long memo commits the new record
  EXPECT_EQ(rows.GetRecordNumber(), 1);
  EXPECT_EQ(rows.GetValue("name").ToString(), "abcde");
  EXPECT_EQ(rows.GetValue("whole").ToInteger(), 17);
  EXPECT_EQ(rows.GetValue("money").ToDouble(), 3.25);
  EXPECT_EQ(rows.GetValue("day").ToString(), "2023-03-15");
  EXPECT_EQ(rows.GetValue("note").ToString().size(), 20000u);

  struct Case {
    Variable value;
    int expected;
  };
  const Case logical[] = {{Variable("Yes"), 1}, {Variable("true"), 1}, {Variable("*"), 1}, {Variable(2), 1},
                          {Variable(true), 1},  {Variable("no"), 0},   {Variable(""), 0},  {Variable(0), 0},
                          {Variable::Null(), 0}, {Variable("F"), 0}};
  for (const auto& c : logical) {
    rows.SetValue("flag", c.value);
    EXPECT_EQ(rows.GetValue("flag").ToInteger(), c.expected) << c.value.ToString();
  }
  rows.SetValue("day", Variable(""));
  EXPECT_TRUE(rows.GetValue("day").IsEmpty());
}

TEST(CodeBaseRowset, FieldsAreFoundByAnySpellingInAnyOrder) {
  IssueTable t;
  const std::string subject = "   a subject longer than the short form   ";
  store_test::AppendRecord(t.table, {{"id", "1"}, {"subject", subject}, {"status", "N"}});
  store_test::AppendRecord(t.table, {{"id", "2"}, {"subject", "short"}, {"status", "C"}});
  store_test::AppendRecord(t.table, {{"id", "3"}, {"status", "D"}});
  CodeBaseRowset::Rowset rows(&t.code, "ts", "T14");

  // Each record reads the names in another order and spelling, so that the
  // walk's usual next name is often not the one asked for.
  const std::vector<std::vector<std::string>> orders = {
      {"id", "subject", "status", "nosuch"}, {"STATUS", "nosuch", "Id", "SUBJECT"}, {"nosuch", "Subject", "ID", "status"}};
  const std::map<std::string, std::vector<std::string>> expected = {
      {"id", {"1", "2", "3"}}, {"subject", {TrimmedCopy(subject), "short", ""}}, {"status", {"N", "C", "D"}},
      {"nosuch", {"", "", ""}}};
  auto walk = [&] {
    std::size_t record = 0;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext(), ++record) {
      ASSERT_LT(record, orders.size());
      for (const auto& name : orders[record]) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(rows.GetValue(name, true).ToString(), expected.at(lower)[record]) << name << " " << record;
      }
    }
    EXPECT_EQ(record, 3u);
  };
  walk();
  rows.MoveFirst();
  EXPECT_EQ(rows.GetValue("subject").ToString(), subject + std::string(100 - subject.size(), ' '));
  EXPECT_TRUE(rows.GetValue("nosuch").IsEmpty());

  // The table rebuilt under the rowset: the same fields are read.
  ASSERT_EQ(d4reindex(t.table), 0);
  walk();

  // A name read as missing becomes an extra column of this rowset only.
  CodeBaseRowset::Rowset other(&t.code, "ts", "T1");
  EXPECT_EQ(other.AddColumn("nosuch", Variable("x")), 1);
  rows.MoveFirst();
  EXPECT_TRUE(rows.GetValue("nosuch").IsEmpty());
  EXPECT_FALSE(rows.HasField("NOSUCH"));
  other.MoveFirst();
  EXPECT_EQ(other.GetValue("NoSuch").ToString(), "x");
  EXPECT_EQ(rows.AddColumn("nosuch", Variable("y")), 1);
  EXPECT_EQ(rows.GetValue("nosuch").ToString(), "y");
  EXPECT_EQ(rows.GetValue("NOSUCH").ToString(), "y");

  // Packing renumbers the records; the fields still read right.
  rows.MoveFirst();
  rows.Delete();
  rows.Pack();
  std::vector<std::string> seen;
  for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
    seen.push_back(rows.GetValue("ID", true).ToString() + rows.GetValue("status").ToString());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"2C", "3D"}));
}

TEST(CodeBaseRowset, ReadsKeepTheRowsetsPlaceWhenTheTableMovesUnderIt) {
  IssueTable t({"1", "2", "3"});
  CodeBaseRowset::Rowset rows(&t.code, "ts", "T14");

  // Not yet placed, the rowset takes the table's place and then keeps it.
  ASSERT_EQ(d4go(t.table, 2), r4success);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "2");
  ASSERT_EQ(d4go(t.table, 3), r4success);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "2");

  // Placed: reads and moves start from its own record and tag.
  rows.MoveFirst();
  ASSERT_EQ(d4go(t.table, 3), r4success);
  d4tag_select(t.table, nullptr);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "1");
  EXPECT_EQ(rows.GetRecordNumber(), 1);
  ASSERT_EQ(d4go(t.table, 3), r4success);
  rows.MoveNext();
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "2");

  rows.MoveToEOF();
  ASSERT_EQ(d4top(t.table), r4success);
  EXPECT_TRUE(rows.IsEOF());
  EXPECT_EQ(VirtualRowset::BookmarkRecordNumber(*rows.GetBookmark()), VirtualRowset::kEndOfTable);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "");

  // A pending new record keeps its values however often it is read.
  rows.AddNew();
  rows.SetValue("id", Variable("9"));
  ASSERT_EQ(d4top(t.table), r4success);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "9");
  ASSERT_EQ(d4go(t.table, 2), r4success);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "9");
  EXPECT_EQ(rows.GetRecordNumber(), 0);
  rows.Update();
  EXPECT_EQ(rows.GetRecordNumber(), 4);
  EXPECT_EQ(rows.Seek("9", "T14"), 4);
}

TEST(CodeBaseRowset, ExtraColumnsLiveUnderRecordNumbers) {
  IssueTable t({"1", "2", "3"});
  CodeBaseRowset::Rowset rows(&t.code, "ts", "T14");
  rows.MoveFirst();
  EXPECT_TRUE(rows.SetValue("mark", Variable("x")));
  EXPECT_EQ(rows.GetValue("mark").ToString(), "x");
  EXPECT_TRUE(rows.HasField("MARK"));
  EXPECT_EQ(rows.GetFieldCount(), d4num_fields(t.table) + 1);
  rows.MoveNext();
  EXPECT_TRUE(rows.GetValue("mark").IsEmpty());
  rows.MoveFirst();
  EXPECT_EQ(rows.GetValue("mark").ToString(), "x");

  EXPECT_EQ(rows.AddColumn("id", Variable("no")), 0);  // a table column
  EXPECT_EQ(rows.AddColumn("score", Variable(5)), 1);
  EXPECT_EQ(rows.AddColumn("score", Variable(6)), 0);
  rows.MoveLast();
  EXPECT_EQ(rows.GetValue("score").ToInteger(), 5);
  rows.SetValue("score", Variable(9));

  // Filters see extra columns.
  rows.SetFilter("score > 6");
  EXPECT_EQ(Ids(rows), (std::vector<std::string>{"3"}));
  rows.SetFilter("mark = 'x'");
  EXPECT_EQ(Ids(rows), (std::vector<std::string>{"1"}));
  rows.SetFilter("");

  // A new record's extra values follow it to its record number.
  rows.AddNew();
  rows.SetValue("id", Variable("4"));
  rows.SetValue("mark", Variable("new"));
  EXPECT_EQ(rows.GetValue("mark").ToString(), "new");
  rows.Update();
  const long record = rows.GetRecordNumber();
  EXPECT_EQ(record, 4);
  rows.MoveFirst();
  EXPECT_EQ(rows.Seek("4", "T14"), 4);
  rows.SetBookmark(CodeBaseRowset::Bookmark(4));
  EXPECT_EQ(rows.GetValue("mark").ToString(), "new");
  EXPECT_EQ(rows.GetRecord().Get("mark").ToString(), "new");

  // Deleting a record drops its extra values; packing renumbers the others.
  rows.SetBookmark(CodeBaseRowset::Bookmark(1));
  rows.Delete();
  EXPECT_EQ(rows.GetRecordCount(), 3);
  rows.Pack();
  EXPECT_EQ(d4reccount(t.table), 3);
  rows.SetBookmark(CodeBaseRowset::Bookmark(3));
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "4");
  EXPECT_EQ(rows.GetValue("mark").ToString(), "new");
  rows.SetBookmark(CodeBaseRowset::Bookmark(2));
  EXPECT_EQ(rows.GetValue("score").ToInteger(), 9);
}

TEST(CodeBaseRowset, SeeksAndCounts) {
  IssueTable t({"5", "1", "3"});
  CodeBaseRowset::Rowset rows(&t.code, "ts", "T1");
  EXPECT_EQ(rows.Seek("3", "T14"), 3);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "3");
  EXPECT_EQ(rows.Seek("2", "T14"), -1);
  EXPECT_EQ(rows.Seek("3", "NOTAG"), -1);
  EXPECT_STREQ(t4alias(d4tag_selected(t.table)), "T1");  // the tag stays as it was
  EXPECT_EQ(rows.Seek("G1", "kxguid", false), 2);  // by key expression, filtered seek

  rows.SetIndex("T14");
  EXPECT_TRUE(rows.SeekKey("5"));
  EXPECT_FALSE(rows.SeekKey("7"));
  rows.SetFilter("id <> '3'");
  EXPECT_FALSE(rows.SeekKey("3"));
  EXPECT_EQ(rows.GetRecordCount(), 2);
  EXPECT_EQ(rows.CountRecords(), 2);

  rows.SetFilter("");
  rows.SetAbsolutePosition(2);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "5");
  rows.SetAbsolutePosition(0);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "1");
  rows.MoveFrom(-1, 2);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "3");
  auto mark = rows.GetBookmark();
  rows.MoveFirst();
  rows.SetBookmark(*mark, 1);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "5");
  rows.SetBookmark(CodeBaseRowset::Bookmark(VirtualRowset::kEndOfTable));
  EXPECT_TRUE(rows.IsEOF());
  EXPECT_EQ(VirtualRowset::BookmarkRecordNumber(*rows.GetBookmark()), VirtualRowset::kEndOfTable);

  rows.SetFilter("status = 'N'");
  EXPECT_TRUE(rows.DeleteAll());
  EXPECT_EQ(rows.GetRecordCount(), 0);
  EXPECT_TRUE(rows.SetOptionB(true) == false);  // deleted records visible again
  EXPECT_EQ(rows.GetRecordCount(), 3);

  rows.SetBookmark(CodeBaseRowset::Bookmark(0));  // a new blank record
  EXPECT_EQ(rows.GetRecordNumber(), 0);
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "");
  rows.SetValue("id", Variable("8"));
  rows.SetValue("status", Variable("N"));
  rows.Update();
  EXPECT_EQ(rows.GetRecordCount(), 4);
}

TEST(CodeBaseRowset, WalksAnIdentifierList) {
  IssueTable t;
  const platform::Guid a = platform::UniqueIdentifier();
  const platform::Guid b = platform::UniqueIdentifier();
  const platform::Guid absent = platform::UniqueIdentifier();
  store_test::AppendRecord(t.table, {{"kxguid", platform::GUIDtoBase64A(a)}, {"id", "A"}});
  store_test::AppendRecord(t.table, {{"kxguid", platform::GUIDtoBase64A(b)}, {"id", "B"}});
  CodeBaseRowset::Rowset rows(&t.code, "ts", "T14");
  rows.SetObjectGUIDList({b, absent, a});
  EXPECT_EQ(Ids(rows), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(rows.GetRecordCount(), 2);
  rows.MoveLast();
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "A");
  EXPECT_STREQ(t4alias(d4tag_selected(t.table)), "T14");
}

TEST(CodeBaseRowset, EngineErrorsBecomeDatabaseExceptions) {
  IssueTable t({"1"});
  CodeBaseRowset::Rowset rows(&t.code, "ts", "T14");
  rows.SetFilter("nosuchfield = 1");
  try {
    rows.MoveFirst();
    FAIL() << "no exception";
  } catch (const CDBException& e) {
    EXPECT_EQ(e.m_strError.rfind(CodeBaseRowset::kExceptionPrefix, 0), 0u) << e.m_strError;
    EXPECT_GT(e.m_strError.size(), std::string(CodeBaseRowset::kExceptionPrefix).size());
  }
  EXPECT_EQ(t.code.errorCode, 0);  // reset before throwing
  EXPECT_TRUE(rows.IsEOF());       // a broken filter shows no records
  EXPECT_EQ(rows.GetRecordCount(), 0);
  rows.SetFilter("");
  EXPECT_EQ(rows.GetRecordCount(), 1);

  rows.MoveFirst();
  EXPECT_THROW(rows.SetValue("subject", Variable("\xE2\x82\xAC\xE4\xB8\xAD")), CDBException);  // not in code page 1252
  EXPECT_EQ(rows.GetValue("id", true).ToString(), "1");
}

}  // namespace
