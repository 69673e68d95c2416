/*
 * Builds a case-insensitive collation key by lower-casing the text and passing it through strxfrm
 * under the current C locale.
 */
#include "window/locale_sort_key.h"

#include <cstring>
#include <cwctype>
#include <vector>

#include "users/user_text.h"

std::string LocaleSortKey(std::string_view text) {
  const std::string lower = user_text::ToLower(text);
  const std::size_t size = std::strxfrm(nullptr, lower.c_str(), 0);
  std::string key(size + 1, '\0');
  std::strxfrm(key.data(), lower.c_str(), key.size());
  key.resize(size);
  return key;
}
