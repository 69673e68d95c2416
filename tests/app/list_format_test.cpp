// The output formats of a listing: JSON keeps the view's column order and
// the cell kinds, and escapes texts; CSV quotes what needs quoting.
#include <gtest/gtest.h>

#include <sstream>

#include <json/json.h>

#include "app/list_format.h"

namespace {

app::IssueListing SampleListing() {
  app::IssueListing listing;
  listing.keys = {"subject", "id", "cleared", "percent"};
  listing.titles = {"Subject", "Number", "Cleared", "% Complete"};
  auto text = [](std::string t) { app::ListCell c; c.kind = app::ListCell::Kind::Text; c.text = std::move(t); return c; };
  app::ListCell yes;
  yes.kind = app::ListCell::Kind::Logical;
  yes.logical = true;
  yes.text = "Yes";
  app::ListCell half;
  half.kind = app::ListCell::Kind::Number;
  half.number = 50;
  half.text = "50";
  listing.rows.push_back({text("Quote \" and, comma\nnew line"), text("7"), yes, half});
  return listing;
}

TEST(ListFormat, JsonKeepsColumnOrderAndKinds) {
  std::ostringstream out;
  app::WriteListing(SampleListing(), app::ListFormat::Json, out);
  Json::Value parsed;
  std::istringstream in(out.str());
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &parsed, nullptr)) << out.str();
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].getMemberNames().size(), 4u);
  EXPECT_EQ(parsed[0]["subject"].asString(), "Quote \" and, comma\nnew line");
  EXPECT_TRUE(parsed[0]["cleared"].isBool());
  EXPECT_EQ(parsed[0]["percent"].asInt(), 50);
  // Keys come in the view's order, not sorted.
  const std::string text = out.str();
  EXPECT_LT(text.find("\"subject\""), text.find("\"id\""));
  EXPECT_LT(text.find("\"id\""), text.find("\"cleared\""));

  std::ostringstream empty;
  app::WriteListing(app::IssueListing{}, app::ListFormat::Json, empty);
  EXPECT_EQ(empty.str(), "[]\n");
}

TEST(ListFormat, CsvQuotesCellsThatNeedIt) {
  std::ostringstream out;
  app::WriteListing(SampleListing(), app::ListFormat::Csv, out);
  EXPECT_EQ(out.str(), "Subject,Number,Cleared,% Complete\r\n\"Quote \"\" and, comma\nnew line\",7,Yes,50\r\n");
}

}  // namespace
