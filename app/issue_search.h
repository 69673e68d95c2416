#pragma once
// Search over the issues of a client file: the words of each issue's number,
// subject, description and resolution (rich text read as plain text), folded
// as app/search_text.h says, kept in an index in memory that is built in one
// walk of the issue table; a search then asks the index for the issues that
// hold every term, and lists them through the view they were asked for (its
// filter, the selected document, its columns, groups and order), exactly as
// `list` lists the view.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/issue_list.h"
#include "app/search_text.h"

struct DATA4;

namespace app {

class ClientSession;

class SearchIndex {
 public:
  // Adds one issue's searchable texts (UTF-8, plain) under its record number.
  void Add(long recno, const std::vector<std::string>& texts);
  // Reads every issue of the table, deleted ones left out: number, subject,
  // description and resolution. The table's position is kept.
  void Build(DATA4* issues);
  // The record numbers of the issues that hold every term, ascending. An
  // empty query finds nothing.
  std::vector<long> Find(const SearchQuery& query) const;
  std::size_t Size() const { return recnos_.size(); }

 private:
  std::uint32_t WordId(const std::string& word);
  const std::vector<std::uint32_t>* Postings(const std::string& word) const;

  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::vector<std::uint32_t>> postings_;   // word id -> documents, ascending
  std::vector<long> recnos_;                           // document -> record number
  std::vector<std::vector<std::uint32_t>> words_;      // document -> its word ids in order
};

// The texts of the current issue record that a search looks in.
std::vector<std::string> SearchTexts(DATA4* issues);

struct SearchRequest {
  ListRequest list;   // the view (its id), the selected document
  std::string words;  // as typed
};

// The issues of the view that match the words, as ListIssues gives them.
// nullopt with `error` as ListIssues says, or "nothing to search for" when
// the words hold no word at all.
std::optional<IssueListing> SearchIssues(ClientSession& session, const SearchRequest& request, std::string& error);

}  // namespace app
