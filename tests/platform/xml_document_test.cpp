/*
 * Tests XmlDocument as a handle. Parse gives a document, or a null handle with an error message,
 * and ToXml writes the document back. Copies share one tree, so a change through one copy shows in
 * all of them.
 */
#include "platform/xml_document.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(XmlDocument, ParsesAndWritesBackAndSharesOnCopy) {
  XmlDocument doc = XmlDocument::Parse("<tasks><types><t id=\"RN\">Review &amp; note</t></types></tasks>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc.ToXml(), "<tasks><types><t id=\"RN\">Review &amp; note</t></types></tasks>");
  XmlDocument copy = doc;
  copy->child("tasks").append_child("views");
  EXPECT_EQ(copy, doc);
  // The copy refers to the same tree, so the child appended through it appears in doc's text too.
  EXPECT_NE(doc.ToXml().find("<views"), std::string::npos);
}

TEST(XmlDocument, MalformedTextGivesNullHandleAndMessage) {
  std::string error;
  XmlDocument doc = XmlDocument::Parse("<tasks><types></tasks>", &error);
  EXPECT_FALSE(doc);
  EXPECT_NE(error.find("XML error at offset"), std::string::npos);
  EXPECT_EQ(doc.ToXml(), "");
  // A failed parse equals a default-constructed handle, while New gives a non-null empty document.
  EXPECT_EQ(doc, XmlDocument());
  EXPECT_TRUE(XmlDocument::New());
}

}  // namespace
}  // namespace platform
