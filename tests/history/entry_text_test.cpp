// An entry's stored text is written by hand for speed; it must stay the
// text the JSON library gives for the same entry (members in name order, no
// spaces, everything outside ASCII escaped), so that entries written before
// and after read, hash and chain alike.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "history/history_entry.h"

namespace {

using history::Entry;
using history::FieldChange;

// The entry as the JSON library renders it.
std::string LibraryText(const Entry& entry) {
  Json::Value value(Json::objectValue);
  value["seq"] = static_cast<Json::Int64>(entry.seq);
  value["at"] = entry.at;
  value["user"] = entry.user;
  value["kxguid"] = entry.kxguid;
  value["number"] = entry.number;
  value["action"] = entry.action;
  if (!entry.origin.empty()) {
    value["origin"] = entry.origin;
    value["originSeq"] = static_cast<Json::Int64>(entry.originSeq);
    value["originHash"] = entry.originHash;
  }
  if (!entry.note.empty()) value["note"] = entry.note;
  Json::Value changes(Json::arrayValue);
  for (const FieldChange& change : entry.changes) {
    Json::Value item(Json::objectValue);
    item["field"] = change.field;
    item["before"] = change.before;
    item["after"] = change.after;
    if (!change.beforeRtf.empty()) item["beforeRtf"] = change.beforeRtf;
    if (!change.afterRtf.empty()) item["afterRtf"] = change.afterRtf;
    changes.append(item);
  }
  value["changes"] = changes;
  value["prev"] = entry.prev;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = false;
  return Json::writeString(builder, value);
}

Entry WithText(const std::string& text) {
  Entry entry;
  entry.seq = 12;
  entry.at = "2026-12-13T17:34:39Z";
  entry.user = "jdoe";
  entry.kxguid = "MrfjZjUM0TLKErmRhrshu9";
  entry.number = "1";
  entry.action = "edit";
  entry.prev = history::Sha256Hex("the entry before");
  entry.changes = {{"subject", text, "Printer jams daily", {}, {}}, {"desc", "", text, {}, "{\\rtf1 " + text + "}"}};
  return entry;
}

TEST(EntryText, IsTheTextTheJsonLibraryGives) {
  const std::vector<std::string> texts = {
      "",
      "Printer jams",
      "quote \" backslash \\ slash / tab \t line\r\nend",
      std::string("nul \0 bell \a escape \x1b del \x7f", 27),  // the NUL inside counted, the last one not
      "\b\f\x01\x1f",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",      // two, three and four bytes of UTF-8
      "cut \xc3",                                       // a sequence cut short
      "lone \x80 and \xff and \xed\xa0\x80 surrogate",  // bytes that are no UTF-8
      "over \xc0\xaf long",                             // an overlong form
  };
  for (const std::string& text : texts) {
    const Entry entry = WithText(text);
    EXPECT_EQ(history::EntryText(entry), LibraryText(entry)) << text;
  }
  // Every optional member, and none.
  Entry carried = WithText("carried");
  carried.origin = "laptop/cfhi.dbf";
  carried.originSeq = 6;
  carried.originHash = history::Sha256Hex("there");
  carried.note = "copy";
  EXPECT_EQ(history::EntryText(carried), LibraryText(carried));
  Entry bare;
  bare.action = "break";
  EXPECT_EQ(history::EntryText(bare), LibraryText(bare));
}

TEST(EntryText, MatchesTheLibraryForAnyBytes) {
  std::mt19937 random(29);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 32 + random() % 95);
    Entry entry = WithText(text);
    entry.note = text;
    entry.seq = static_cast<long>(random());
    ASSERT_EQ(history::EntryText(entry), LibraryText(entry)) << round;
  }
}

TEST(EntryText, ReadsBackAsTheSameEntry) {
  Entry entry = WithText("caf\xc3\xa9 \"quoted\"\n");
  entry.origin = "laptop/cfhi.dbf";
  entry.originSeq = 3;
  entry.originHash = history::Sha256Hex("x");
  const auto read = history::ParseEntryText(history::EntryText(entry));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(history::EntryText(*read), history::EntryText(entry));
  EXPECT_EQ(read->changes.at(1).afterRtf, entry.changes.at(1).afterRtf);
}

TEST(EntryText, HashIsSha256InLowerCaseHex) {
  EXPECT_EQ(history::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(history::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
