#include "app/issue_search.h"

#include <algorithm>

#include "app/client_session.h"
#include "store/issue_record.h"
#include "store/rich_text.h"
#include "xbase/codebase/codebase.h"

namespace app {

std::vector<std::string> SearchTexts(DATA4* issues) {
  std::vector<std::string> texts;
  texts.push_back(GetIssueFieldText(issues, "id"));
  texts.push_back(GetIssueFieldText(issues, "subject"));
  for (const char* memo : {"desc", "resolution"}) {
    std::string text = GetIssueFieldText(issues, memo, false);
    RtfToPlainText(text);
    texts.push_back(std::move(text));
  }
  return texts;
}

std::uint32_t SearchIndex::WordId(const std::string& word) {
  auto [it, added] = ids_.emplace(word, static_cast<std::uint32_t>(postings_.size()));
  if (added) postings_.emplace_back();
  return it->second;
}

const std::vector<std::uint32_t>* SearchIndex::Postings(const std::string& word) const {
  auto it = ids_.find(word);
  return it == ids_.end() ? nullptr : &postings_[it->second];
}

void SearchIndex::Add(long recno, const std::vector<std::string>& texts) {
  const auto doc = static_cast<std::uint32_t>(recnos_.size());
  recnos_.push_back(recno);
  std::vector<std::uint32_t> sequence;
  for (const std::string& text : texts) {
    // A field's end separates its words from the next field's: phrases
    // never run from the subject into the description.
    if (!sequence.empty()) sequence.push_back(UINT32_MAX);
    for (const std::string& word : SearchWords(text)) sequence.push_back(WordId(word));
  }
  for (std::uint32_t id : sequence) {
    if (id == UINT32_MAX) continue;
    auto& list = postings_[id];
    if (list.empty() || list.back() != doc) list.push_back(doc);
  }
  words_.push_back(std::move(sequence));
}

void SearchIndex::Build(DATA4* issues) {
  auto saved = d4save_state(issues);
  d4tag_select(issues, nullptr);
  for (int rc = d4top(issues); rc == r4success && !d4eof(issues); rc = d4skip(issues, 1)) {
    if (d4deleted(issues)) continue;
    Add(d4recno(issues), SearchTexts(issues));
  }
  d4restore_state(issues, saved);
}

std::vector<long> SearchIndex::Find(const SearchQuery& query) const {
  if (query.Empty()) return {};
  // Every word of every term must be there: intersect their lists, the
  // shortest first.
  std::vector<const std::vector<std::uint32_t>*> lists;
  for (const auto& term : query.terms)
    for (const std::string& word : term) {
      const auto* list = Postings(word);
      if (list == nullptr) return {};
      lists.push_back(list);
    }
  std::sort(lists.begin(), lists.end(), [](auto* a, auto* b) { return a->size() < b->size(); });
  std::vector<std::uint32_t> docs = *lists.front();
  std::vector<std::uint32_t> kept;
  for (std::size_t i = 1; i < lists.size() && !docs.empty(); ++i) {
    kept.clear();
    const auto& list = *lists[i];
    if (list.size() > 16 * docs.size()) {
      // A few documents against a long list: look each one up.
      for (std::uint32_t doc : docs)
        if (std::binary_search(list.begin(), list.end(), doc)) kept.push_back(doc);
    } else {
      std::set_intersection(docs.begin(), docs.end(), list.begin(), list.end(), std::back_inserter(kept));
    }
    docs.swap(kept);
  }
  // Phrases: their words must follow each other.
  std::vector<std::vector<std::uint32_t>> phrases;
  for (const auto& term : query.terms) {
    if (term.size() < 2) continue;
    std::vector<std::uint32_t> ids;
    for (const std::string& word : term) ids.push_back(ids_.at(word));
    phrases.push_back(std::move(ids));
  }
  std::vector<long> found;
  for (std::uint32_t doc : docs) {
    const auto& sequence = words_[doc];
    bool all = true;
    for (const auto& phrase : phrases) {
      all = std::search(sequence.begin(), sequence.end(), phrase.begin(), phrase.end()) != sequence.end();
      if (!all) break;
    }
    if (all) found.push_back(recnos_[doc]);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<IssueListing> SearchIssues(ClientSession& session, const SearchRequest& request, std::string& error) {
  const SearchQuery query = ParseSearchQuery(request.words);
  if (query.Empty()) {
    error = "nothing to search for: '" + request.words + "' holds no word";
    return std::nullopt;
  }
  SearchIndex index;
  index.Build(session.Issues());
  const std::vector<long> found = index.Find(query);
  const std::unordered_set<long> wanted(found.begin(), found.end());
  ListRequest list = request.list;
  list.accept = [&wanted](DATA4* issues) { return wanted.count(d4recno(issues)) != 0; };
  return ListIssues(session, list, error);
}

}  // namespace app
