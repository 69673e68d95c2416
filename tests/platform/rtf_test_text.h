#pragma once
// Helpers of the rich-text tests: fixtures and a readable form of a document.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/rtf_document.h"

namespace rtf_test {

inline std::string Fixture(const std::string& name) {
  auto text = platform::ini::ReadFile(std::string(PAPYREL_FIXTURES) + "/rtf/" + name);
  EXPECT_TRUE(text.has_value()) << name;
  return text.value_or("");
}

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// One line per paragraph: its list kind and level, then each run as
// [flags|text] with b, i, u and the colour.
inline std::string Describe(const platform::RichDocument& document) {
  std::string out;
  for (const platform::RichParagraph& p : document.paragraphs) {
    out += p.list == platform::RichListKind::kBullet ? "* " : p.list == platform::RichListKind::kNumber ? "# " : "";
    if (p.list != platform::RichListKind::kNone) out += std::to_string(p.listLevel) + " ";
    for (const platform::RichTextRun& run : p.runs) {
      out += "[";
      if (run.format.bold) out += "b";
      if (run.format.italic) out += "i";
      if (run.format.underline) out += "u";
      if (run.format.color) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(*run.format.color));
        out += hex;
      }
      if (!run.format.link.empty()) out += "@" + run.format.link;
      out += "|" + run.text + "]";
    }
    out += "\n";
  }
  return out;
}

}  // namespace rtf_test
