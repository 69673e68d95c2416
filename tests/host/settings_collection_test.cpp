/*
 * Tests a settings store addressed by paths over an XML document. A path is a list of
 * slash-separated element names, and a segment written name[n] addresses the array element whose i
 * attribute is n. Arrays keep next and retired attributes, so indexes handed out by
 * GetUniqueArrayElementIndex are not reused, even after deletion or a round trip through text.
 * SetXML and GetXML convert the whole store to and from text, and SetDocument lets several
 * collections share one document. Malformed paths are refused without changing anything; malformed
 * XML is refused and leaves an empty but usable collection.
 */
#include "host/settings_collection.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using host::CXMLValueCollection;

TEST(SettingsCollection, ValuesReadBackAtTheirPaths) {
  CXMLValueCollection c;
  // Setting a path creates every missing element along it; setting the same path again replaces
  // the text.
  EXPECT_TRUE(c.SetValue("tasks/typenone/archive", "x"));
  EXPECT_TRUE(c.SetValue("tasks/typenone/rollforward", "y"));
  EXPECT_TRUE(c.SetValue("tasks/typenone/archive", "z"));  // overwrite
  EXPECT_EQ(c.GetValue("tasks/typenone/archive"), "z");
  EXPECT_EQ(c.GetValue("tasks/typenone/rollforward"), "y");
  // An intermediate element counts as existing even though it holds no text of its own.
  EXPECT_TRUE(c.ValueExists("tasks/typenone"));
  EXPECT_EQ(c.GetValue("tasks/missing"), "");
  // Paths are matched from the root, so a longer path that merely ends the same way finds nothing.
  EXPECT_EQ(c.GetValue("other/tasks/typenone/archive"), "");
  EXPECT_FALSE(c.ValueExists("tasks/missing"));
  // An empty text is still a value.
  EXPECT_TRUE(c.SetValue("tasks/empty", ""));
  EXPECT_TRUE(c.ValueExists("tasks/empty"));
  // create = 0 changes only what is there.
  EXPECT_FALSE(c.SetValue("tasks/absent", "v", nullptr, 0));
  EXPECT_FALSE(c.ValueExists("tasks/absent"));
  EXPECT_TRUE(c.SetValue("tasks/empty", "now", nullptr, 0));
  EXPECT_EQ(c.GetValue("tasks/empty"), "now");
}

// Markup characters, entity-like text, a CDATA terminator, non-ASCII UTF-8, edge whitespace and
// CR/LF must all read back byte for byte.
TEST(SettingsCollection, AnyTextRoundTripsThroughTheXmlText) {
  const std::vector<std::string> texts = {
      "status<>'C'&cleared=.F.&isassigned('XME',assignedto)",
      "quote \" apostrophe ' lt < gt > amp &amp; ]]> end",
      "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xE4\xB8\xAD",
      "  leading and trailing  ",
      " ",
      "line one\nline two\ttab",
      "crlf\r\nline\r",
      "<e i=\"0\">not an element</e>",
  };
  CXMLValueCollection c;
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_TRUE(c.SetValue("v/t" + std::to_string(i), texts[i]));
  }
  CXMLValueCollection copy;
  // A copy rebuilt from the text must hold the same values and serialize identically, so the
  // escaping stays stable across loads.
  ASSERT_TRUE(copy.SetXML(c.GetXML()));
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(c.GetValue("v/t" + std::to_string(i)), texts[i]) << i;
    EXPECT_EQ(copy.GetValue("v/t" + std::to_string(i)), texts[i]) << i;
  }
  EXPECT_EQ(copy.GetXML(), c.GetXML());
}

// Every accessor is tried on each malformed path: writes and deletes fail, and reads give empty
// text, 0 or -1.
TEST(SettingsCollection, MalformedPathsAreRefusedAndReadEmpty) {
  CXMLValueCollection c;
  ASSERT_TRUE(c.SetValue("a/b", "1"));
  const std::string before = c.GetXML();
  // Rejected: empty or stray slashes, bad or negative or over-large brackets, a leading digit,
  // spaces, markup, quotes and non-ASCII letters.
  for (const char* path : {"", "/", "a//b", "/a", "a/", "a[x", "a[", "a[]", "a[-1]", "a[1]b", "a[1]]",
                           "a[99999999999]", "1a", "a b", "a/<b>", "a/b\"", "\xC3\xA9"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(c.SetValue(path, "x"));
    EXPECT_FALSE(c.SetBooleanValue(path, true));
    EXPECT_EQ(c.GetValue(path), "");
    EXPECT_FALSE(c.ValueExists(path));
    EXPECT_FALSE(c.DeleteValue(path));
    EXPECT_EQ(c.GetArrayCount(path), 0);
    // Even creating a new array element fails on a malformed path.
    EXPECT_EQ(c.GetUniqueArrayElement(path, -1), "");
    EXPECT_EQ(c.GetUniqueArrayElementIndex(path, 5), -1);
  }
  // Nothing written or created during the loop reached the document.
  EXPECT_EQ(c.GetXML(), before);
}

TEST(SettingsCollection, WritingIntoAMissingElementIndexChangesNothing) {
  CXMLValueCollection c;
  // Writing under an index that does not exist fails instead of creating the element.
  EXPECT_FALSE(c.SetValue("tasks/views[3]/name", "x"));
  EXPECT_FALSE(c.ValueExists("tasks/views"));  // no empty array left behind
  EXPECT_EQ(c.GetXML(), "");
  // Creating element 1 makes the array exist, but index 2 is still missing, so the write fails and
  // the count stays 1.
  c.GetUniqueArrayElementIndex("tasks/views", 1);
  EXPECT_FALSE(c.SetValue("tasks/views[2]/name", "x"));
  EXPECT_EQ(c.GetArrayCount("tasks/views"), 1);
}

// Elements have a position, in creation order, and a separate stable index; GetArrayElement maps a
// position to a path and GetArrayElementIndex maps it to an index.
TEST(SettingsCollection, ArraysListElementsInOrderWithTheirIndexes) {
  CXMLValueCollection c;
  EXPECT_EQ(c.GetArrayCount("tasks/types"), 0);
  const std::string first = c.GetUniqueArrayElement("tasks/types", -1);
  const std::string second = c.GetUniqueArrayElement("tasks/types", -1);
  // A hint that was never used becomes the index; 0x5A5A5A appears in decimal as 5921370 in the
  // path checked below.
  const int third = c.GetUniqueArrayElementIndex("tasks/types", 0x5A5A5A);
  EXPECT_EQ(first, "tasks/types[0]");
  EXPECT_EQ(second, "tasks/types[1]");
  EXPECT_EQ(third, 0x5A5A5A);
  c.SetValue(first + "/id", "CI");
  c.SetValue(second + "/id", "CN");
  c.SetValue("tasks/types[" + std::to_string(third) + "]/id", "RN");

  ASSERT_EQ(c.GetArrayCount("tasks/types"), 3);
  // Position 2 is the third element created, the one whose index is the hint.
  EXPECT_EQ(c.GetArrayElement("tasks/types", 2), "tasks/types[5921370]");
  std::vector<std::string> ids;
  for (int pos = 0; pos < c.GetArrayCount("tasks/types"); ++pos) {
    ids.push_back(c.GetValue(c.GetArrayElement("tasks/types", pos) + "/id"));
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"CI", "CN", "RN"}));
  EXPECT_EQ(c.GetArrayElementIndex("tasks/types", 1), 1);
  // A position below zero, or at or past the count, gives an empty path and index -1.
  for (int pos : {-1, 3}) {
    EXPECT_EQ(c.GetArrayElement("tasks/types", pos), "") << pos;
    EXPECT_EQ(c.GetArrayElementIndex("tasks/types", pos), -1) << pos;
  }
  // Keyed values beside the elements do not count as elements.
  c.SetValue("tasks/types/note", "kept");
  EXPECT_EQ(c.GetArrayCount("tasks/types"), 3);
  EXPECT_EQ(c.GetValue("tasks/types/note"), "kept");
}

TEST(SettingsCollection, DeletedIndexesAreNeverHandedOutAgain) {
  CXMLValueCollection c;
  std::set<int> seen;
  // Without a hint, indexes come out as 0, 1, 2, 3; the hint 9 is honoured because it is unused.
  for (int i = 0; i < 4; ++i) seen.insert(c.GetUniqueArrayElementIndex("tasks/views", -1));
  seen.insert(c.GetUniqueArrayElementIndex("tasks/views", 9));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 9}));

  EXPECT_TRUE(c.DeleteValue("tasks/views[3]"));
  EXPECT_TRUE(c.DeleteValue("tasks/views[9]"));
  // A second delete of the same element reports false.
  EXPECT_FALSE(c.DeleteValue("tasks/views[9]"));
  EXPECT_EQ(c.GetArrayCount("tasks/views"), 3);
  EXPECT_TRUE(c.ValueExists("tasks/views"));  // an emptied array stays

  // Through the XML text too, as the host stores and reloads the block.
  CXMLValueCollection reloaded;
  ASSERT_TRUE(reloaded.SetXML(c.GetXML()));
  // All eight indexes after the reload must be new, so neither the deleted 3 and 9 nor a live
  // index comes back; this depends on the bookkeeping surviving GetXML and SetXML.
  for (int i = 0; i < 8; ++i) {
    const int index = reloaded.GetUniqueArrayElementIndex("tasks/views", -1);
    EXPECT_TRUE(seen.insert(index).second) << "index " << index << " handed out twice";
  }
}

// Only a hint that is neither live nor retired and fits in 24 bits is used as given; otherwise
// some other fresh index is chosen, and in every case one element is added, giving a count of 3.
TEST(SettingsCollection, HintIsHonouredOnlyWhenNeverUsed) {
  struct Case {
    const char* name;
    long hint;
    bool honoured;
  };
  // The array holds 0 and 77 and had 5 before it was deleted.
  const Case cases[] = {
      {"free hint", 123456, true},     {"largest 24-bit hint", 0xFFFFFF, true},
      {"hint in use", 77, false},      {"hint of a deleted element", 5, false},
      {"hint in use (auto)", 0, false}, {"no hint", -1, false},
      {"beyond 24 bits", 0x1000000, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CXMLValueCollection c;
    c.GetUniqueArrayElementIndex("a", -1);
    c.GetUniqueArrayElementIndex("a", 77);
    c.GetUniqueArrayElementIndex("a", 5);
    c.DeleteValue("a[5]");
    const int index = c.GetUniqueArrayElementIndex("a", test.hint);
    if (test.honoured) {
      EXPECT_EQ(index, test.hint);
    } else {
      // When the hint is not honoured the exact index is not fixed, only that it is non-negative
      // and clashes with none of 0, 77 and 5.
      EXPECT_TRUE(index >= 0 && index != 0 && index != 77 && index != 5) << index;
    }
    EXPECT_EQ(c.GetArrayCount("a"), 3);
  }
}

// Deleting a value, an element or a whole array removes everything beneath it and nothing beside
// it.
TEST(SettingsCollection, DeleteRemovesValuesElementsAndArrays) {
  CXMLValueCollection c;
  const std::string a = c.GetUniqueArrayElement("tasks/views", -1);
  const std::string b = c.GetUniqueArrayElement("tasks/views", -1);
  c.SetValue(a + "/name", "All");
  c.SetValue(a + "/filter", "x");
  c.SetValue(b + "/name", "Mine");
  c.SetValue("tasks/other", "kept");

  EXPECT_TRUE(c.DeleteValue(a + "/filter"));
  EXPECT_FALSE(c.ValueExists(a + "/filter"));
  EXPECT_EQ(c.GetValue(a + "/name"), "All");

  // Deleting element a removes its remaining children and drops it from the count, leaving b as
  // the only element.
  EXPECT_TRUE(c.DeleteValue(a));
  EXPECT_EQ(c.GetArrayCount("tasks/views"), 1);
  EXPECT_EQ(c.GetValue(a + "/name"), "");
  EXPECT_EQ(c.GetValue(b + "/name"), "Mine");

  // Deleting the array path itself removes the array completely.
  EXPECT_TRUE(c.DeleteValue("tasks/views"));
  EXPECT_FALSE(c.ValueExists("tasks/views"));
  EXPECT_EQ(c.GetArrayCount("tasks/views"), 0);
  EXPECT_EQ(c.GetValue("tasks/other"), "kept");
  // Deleting something already gone, or never present, reports false.
  EXPECT_FALSE(c.DeleteValue("tasks/views"));
  EXPECT_FALSE(c.DeleteValue("nothing/here"));
}

TEST(SettingsCollection, Booleans) {
  CXMLValueCollection c;
  // Reading a missing boolean gives false and does not create the value.
  EXPECT_FALSE(c.GetBooleanValue("t/missing"));
  EXPECT_FALSE(c.ValueExists("t/missing"));
  EXPECT_TRUE(c.SetBooleanValue("t/on", true));
  EXPECT_TRUE(c.SetBooleanValue("t/off", false));
  EXPECT_TRUE(c.GetBooleanValue("t/on"));
  EXPECT_FALSE(c.GetBooleanValue("t/off"));
  EXPECT_TRUE(c.ValueExists("t/off"));
  // True is stored as the text "true".
  EXPECT_EQ(c.GetValue("t/on"), "true");

  // Spellings other writers use.
  const std::pair<const char*, bool> spellings[] = {
      {"true", true}, {"TRUE", true}, {"T", true},   {"t", true},   {"1", true},  {"-1", true},
      {" yes ", true}, {"false", false}, {"F", false}, {"0", false}, {"", false}, {"maybe", false},
  };
  // Reading accepts the spellings listed as true, trimmed and in either case as shown; any other
  // text, empty included, reads false.
  for (const auto& [text, expected] : spellings) {
    c.SetValue("t/v", text);
    EXPECT_EQ(c.GetBooleanValue("t/v"), expected) << '"' << text << '"';
  }
}

TEST(SettingsCollection, SetXmlGetXmlRoundTrip) {
  // The array's next attribute holds the next automatic index and retired lists indexes deleted
  // earlier.
  const std::string text =
      "<settings><tasks><types next=\"2\" retired=\"1\"><e i=\"0\"><id>CI</id><name>Client Issue</name></e>"
      "<e i=\"15\"><id>RN</id><rollforward>true</rollforward></e></types>"
      "<typenone><archive>false</archive></typenone></tasks></settings>";
  CXMLValueCollection c;
  ASSERT_TRUE(c.SetXML(text));
  // Serialization reproduces the input exactly, attributes included.
  EXPECT_EQ(c.GetXML(), text);
  EXPECT_EQ(c.GetArrayCount("tasks/types"), 2);
  EXPECT_EQ(c.GetValue("tasks/types[15]/id"), "RN");
  EXPECT_TRUE(c.GetBooleanValue("tasks/types[15]/rollforward"));
  // Without a hint the index comes from next, giving 2; the hint 1 is retired and refused, so the
  // following automatic index, 3, is used.
  EXPECT_EQ(c.GetUniqueArrayElementIndex("tasks/types", -1), 2);
  EXPECT_EQ(c.GetUniqueArrayElementIndex("tasks/types", 1), 3);  // 1 was deleted before

  // Bookkeeping damaged by another writer still never reuses a listed index.
  ASSERT_TRUE(c.SetXML("<s><a next=\"x\" retired=\"junk 0 -4 1\"><e i=\"2\"/></a></s>"));
  // With next unreadable and retired partly junk, hint 1, listed among the retired entries, is
  // refused, and the index given, 3, clashes with neither the live element 2 nor any retired
  // entry.
  EXPECT_EQ(c.GetUniqueArrayElementIndex("a", 1), 3);

  // Another root element name is kept and used.
  ASSERT_TRUE(c.SetXML("<exinfo><tasks><types><e i=\"4\"><id>RN</id></e></types></tasks></exinfo>"));
  // Paths are relative to the root element whatever its name, and new values go under that same
  // root.
  EXPECT_EQ(c.GetArrayElement("tasks/types", 0), "tasks/types[4]");
  c.SetValue("x", "1");
  EXPECT_EQ(c.GetXML(), "<exinfo><tasks><types><e i=\"4\"><id>RN</id></e></types></tasks><x>1</x></exinfo>");

  // An empty text is an empty collection.
  for (const char* empty : {"", "  \n"}) {
    // Empty or whitespace-only text clears the collection and counts as success.
    EXPECT_TRUE(c.SetXML(empty));
    EXPECT_EQ(c.GetXML(), "");
    EXPECT_EQ(c.GetArrayCount("tasks/types"), 0);
  }
}

TEST(SettingsCollection, MalformedXmlIsRefusedWithAnEmptyCollection) {
  for (const char* text : {"<a><b></a>", "<a>", "not xml", "<a/><b/>", "<a x=\"1></a>"}) {
    SCOPED_TRACE(text);
    CXMLValueCollection c;
    c.SetValue("kept/before", "1");
    // A handle to the previous document shows that a failed SetXML gives the collection a
    // different document instead of clearing the old one in place.
    const platform::XmlDocument earlier = c.GetDocument();
    std::string error;
    EXPECT_FALSE(c.SetXML(text, &error));
    // A failed parse fills the error text.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(c.GetXML(), "");
    EXPECT_EQ(c.GetValue("kept/before"), "");
    // The document the collection wrapped before is not touched.
    EXPECT_EQ(earlier.ToXml(), "<settings><kept><before>1</before></kept></settings>");
    // The collection stays usable.
    EXPECT_TRUE(c.SetValue("a", "b"));
    EXPECT_EQ(c.GetValue("a"), "b");
  }
}

TEST(SettingsCollection, CollectionsOnOneDocumentSeeEachOthersWrites) {
  platform::XmlDocument document = platform::XmlDocument::New();
  CXMLValueCollection first, second;
  // Both collections wrap one document, so writes, index allocation and deletes made through
  // either are seen by the other.
  first.SetDocument(document);
  second.SetDocument(document);

  const int index = first.GetUniqueArrayElementIndex("tasks/views", -1);
  first.SetValue("tasks/views[" + std::to_string(index) + "]/name", "All Issues");
  EXPECT_EQ(second.GetValue("tasks/views[" + std::to_string(index) + "]/name"), "All Issues");
  // The index first just handed out is live, so second refuses it as a hint.
  EXPECT_NE(second.GetUniqueArrayElementIndex("tasks/views", index), index);
  EXPECT_TRUE(second.DeleteValue("tasks/views[" + std::to_string(index) + "]"));
  EXPECT_EQ(first.GetArrayCount("tasks/views"), 1);
  // GetDocument returns the same shared document that was set, not a copy of its contents.
  EXPECT_TRUE(first.GetDocument() == document);
  EXPECT_EQ(document.ToXml(), second.GetXML());

  // A null document is replaced by a new empty one.
  CXMLValueCollection third;
  // A null document is never kept; the collection then holds a new empty document that accepts
  // writes.
  third.SetDocument(platform::XmlDocument());
  EXPECT_TRUE(static_cast<bool>(third.GetDocument()));
  EXPECT_TRUE(third.SetValue("a", "1"));
}

TEST(SettingsCollection, WrapsDocumentsParsedElsewhere) {
  // Indented text as another writer might store it.
  platform::XmlDocument document = platform::XmlDocument::Parse(
      "<?xml version=\"1.0\"?>\n<!-- views -->\n<block>\n  <tasks>\n    <views>\n"
      "      <e i=\"3\"><name><![CDATA[A & B]]></name><active>T</active></e>\n"
      "    </views>\n  </tasks>\n</block>\n");
  ASSERT_TRUE(static_cast<bool>(document));
  CXMLValueCollection c;
  c.SetDocument(document);
  EXPECT_EQ(c.GetArrayCount("tasks/views"), 1);
  EXPECT_EQ(c.GetValue("tasks/views[3]/name"), "A & B");
  EXPECT_TRUE(c.GetBooleanValue("tasks/views[3]/active"));
  // Hint 3 is live and so is refused; the fresh index given is 0.
  EXPECT_EQ(c.GetUniqueArrayElementIndex("tasks/views", 3), 0);
}

}  // namespace
