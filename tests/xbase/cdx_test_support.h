#pragma once
// Helpers for the compound index tests: key makers, a model of a tag's
// entries, and a walk of a tag in tag order.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "xbase/index/cdx_file.h"

namespace cdx_test {

using Entry = std::pair<std::string, std::uint32_t>;
using Model = std::set<Entry>;  // stored order: bytes, then record number

inline xbase::TagInfo CharTag(std::string name, int keyLength, bool unique = false, bool descending = false) {
  xbase::TagInfo t;
  t.name = std::move(name);
  t.expression = "UPPER(" + t.name + ")";
  t.keyLength = keyLength;
  t.unique = unique;
  t.descending = descending;
  return t;
}

// A key of `length` bytes: `text` blank padded.
inline std::string Pad(std::string text, int length) {
  text.resize(static_cast<std::size_t>(length), ' ');
  return text;
}

// Random keys drawn from a few stems so that keys share prefixes, repeat,
// and end in blanks of various lengths.
inline std::string RandomKey(std::mt19937& rng, int length, int distinct) {
  std::uniform_int_distribution<int> pick(0, distinct - 1);
  int n = pick(rng);
  std::string stem = "K" + std::to_string(n * 7919 % 100003);
  if (length > 20) stem = std::string(static_cast<std::size_t>(n % 3) * 40, static_cast<char>('a' + n % 5)) + stem +
                          std::string(static_cast<std::size_t>(n % 4) * 30, '\xE9');
  return Pad(stem.substr(0, static_cast<std::size_t>(length)), length);
}

// The tag's entries walked from First to Last with Next.
inline std::vector<Entry> WalkForward(const xbase::CdxTag& tag) {
  std::vector<Entry> out;
  for (auto e = tag.First(); e; e = tag.Next(*e)) {
    out.emplace_back(e->key, e->recno);
    if (out.size() > 1'000'000) {
      ADD_FAILURE() << "the walk does not end";
      break;
    }
  }
  return out;
}

// The tag's entries walked from Last to First with Prev, reversed.
inline std::vector<Entry> WalkBackward(const xbase::CdxTag& tag) {
  std::vector<Entry> out;
  for (auto e = tag.Last(); e; e = tag.Prev(*e)) {
    out.emplace_back(e->key, e->recno);
    if (out.size() > 1'000'000) {
      ADD_FAILURE() << "the walk does not end";
      break;
    }
  }
  return {out.rbegin(), out.rend()};
}

// The model in tag order.
inline std::vector<Entry> InTagOrder(const Model& model, bool descending) {
  std::vector<Entry> out(model.begin(), model.end());
  if (descending) return {out.rbegin(), out.rend()};
  return out;
}

}  // namespace cdx_test
