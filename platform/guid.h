#pragma once
// Identifiers: random GUIDs and their 22-character Base64 text, the form in
// which issues, documents and reserved users are identified.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Guid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const Guid&, const Guid&) = default;
};

// A fresh random (version 4) GUID.
Guid UniqueIdentifier();

// The 22-character Base64 text of a GUID (alphabet in docs/identifiers.md).
std::string GUIDtoBase64A(const Guid& guid);

// The GUID of a 22-character text; nullopt when the text is not of that form.
std::optional<Guid> Base64toGUIDA(std::string_view text);

}  // namespace platform
