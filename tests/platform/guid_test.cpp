/*
 * Tests the 22-character text form of a 16-byte identifier. GUIDtoBase64A writes the form and
 * Base64toGUIDA reads it back, refusing any text not of exactly that form. UniqueIdentifier makes
 * fresh random identifiers, and each must survive the round trip.
 */
#include "platform/guid.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(GuidText, ReservedIdsRoundTrip) {
  for (const char* id : {"AERq8FuI0H2LWHLNo6P8yi", "EVqnEUD7E2pPP3LnKPw4eF", "IonYprn96aNMMlHScjNSqh"}) {
    auto guid = Base64toGUIDA(id);
    ASSERT_TRUE(guid.has_value()) << id;
    EXPECT_EQ(GUIDtoBase64A(*guid), id);
  }
}

TEST(GuidText, KnownBytesGiveKnownText) {
  Guid g;
  for (int i = 0; i < 16; ++i) g.bytes[i] = static_cast<std::uint8_t>(0xFF);
  // Each 64-bit half gives 11 digits; the first digit carries 4 bits.
  EXPECT_EQ(GUIDtoBase64A(g), "P__________P__________");
  EXPECT_EQ(GUIDtoBase64A(Guid{}), "AAAAAAAAAAAAAAAAAAAAAA");
  g.bytes = {};
  g.bytes[7] = 1;
  g.bytes[15] = 63;
  // bytes[7] ends the first 64-bit half and bytes[15] ends the second. So 1 becomes the first
  // half's last digit, B, and 63 becomes the second half's last digit, _.
  EXPECT_EQ(GUIDtoBase64A(g), "AAAAAAAAAABAAAAAAAAAA_");
}

TEST(GuidText, FreshIdentifiersAreVersion4AndRoundTrip) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const Guid g = UniqueIdentifier();
    // The high nibble of byte 6 is the version, 4. The top two bits of byte 8 are binary 10, the
    // RFC 4122 variant.
    EXPECT_EQ(g.bytes[6] >> 4, 4);
    EXPECT_EQ(g.bytes[8] >> 6, 2);
    const std::string text = GUIDtoBase64A(g);
    ASSERT_EQ(text.size(), 22u);
    EXPECT_EQ(Base64toGUIDA(text), g);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(GuidText, RejectsTextsNotOfTheForm) {
  // Each bad text is too short, too long or holds a character outside the alphabet. The last two
  // start a half with Q (value 16), at index 0 or index 11, which is more than that half's 4-bit
  // first digit can carry.
  for (const char* bad : {"", "AERq8FuI0H2LWHLNo6P8y", "AERq8FuI0H2LWHLNo6P8yiA", "AERq8FuI0H2LWHLNo6P8y=",
                          "AERq8FuI0H2LWHLNo6P8y+", "AERq8FuI0H2LWHLNo6P8y ", "QERq8FuI0H2LWHLNo6P8yi",
                          "AERq8FuI0H2QWHLNo6P8yi"}) {
    EXPECT_FALSE(Base64toGUIDA(bad).has_value()) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace platform
