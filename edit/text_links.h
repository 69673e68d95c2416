#pragma once
// Links in the plain text of an issue's description or resolution, as the
// editor detects them: a word starting with http://, https://, ftp://,
// file:, mailto: or www., up to the next blank or line break (a closing
// bracket, quote or full stop at its end is not part of it).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_links {

struct Link {
  std::size_t begin = 0;  // byte offsets in the text
  std::size_t end = 0;
  std::string target;
};

std::vector<Link> FindLinks(std::string_view text);
// The link covering byte `offset`; empty when none.
std::string LinkAt(std::string_view text, std::size_t offset);

}  // namespace text_links
