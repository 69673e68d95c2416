#include "host/settings_collection.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <set>
#include <vector>

#include "host/settings_path.h"

// Layout (docs/settings-collection.md): every path segment is an element under
// the document element (created as <settings> when the document is empty); a
// value is the text of its element; an array is an element whose elements are
// <e i="N">, N being the element index. The array element keeps, in "next",
// the counter from which indexes are handed out and, in "retired", the indexes
// of deleted elements, so that no index ever names a second element.

namespace host {
namespace {

using settings::PathSegment;

constexpr const char* kRootName = "settings";
constexpr const char* kElementName = "e";
constexpr const char* kIndexAttribute = "i";
constexpr const char* kNextAttribute = "next";
constexpr const char* kRetiredAttribute = "retired";
constexpr long kLargestHint = 0xFFFFFF;

bool IsArrayElement(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && node.attribute(kIndexAttribute);
}

std::optional<int> IndexOf(const pugi::xml_node& node) {
  const char* text = node.attribute(kIndexAttribute).value();
  const char* end = text + std::char_traits<char>::length(text);
  int value = -1;
  auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  return value;
}

// A keyed child: an element with the name that is not an array element.
pugi::xml_node NamedChild(const pugi::xml_node& parent, const std::string& name) {
  for (pugi::xml_node child = parent.child(name.c_str()); child; child = child.next_sibling(name.c_str())) {
    if (!IsArrayElement(child)) return child;
  }
  return {};
}

pugi::xml_node ElementWithIndex(const pugi::xml_node& array, int index) {
  for (pugi::xml_node child : array.children()) {
    if (IsArrayElement(child) && IndexOf(child) == index) return child;
  }
  return {};
}

std::vector<pugi::xml_node> ArrayElements(const pugi::xml_node& array) {
  std::vector<pugi::xml_node> elements;
  if (!array) return elements;
  for (pugi::xml_node child : array.children()) {
    if (IsArrayElement(child)) elements.push_back(child);
  }
  return elements;
}

// The retired list: blank-separated indexes; a token that is not an index is
// skipped rather than ending the list.
std::set<int> ParseIndexList(std::string_view text) {
  std::set<int> indexes;
  size_t start = 0;
  while ((start = text.find_first_not_of(" \t\r\n", start)) != std::string_view::npos) {
    size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    int value = -1;
    auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
    if (ec == std::errc() && ptr == text.data() + end && value >= 0) indexes.insert(value);
    start = end;
  }
  return indexes;
}

// Whether Walk(node, segments, true) can succeed: every element index named
// must already exist, since only GetUniqueArrayElement hands indexes out.
// Checked first so that a refused write leaves no empty elements behind.
bool CanCreate(pugi::xml_node node, const std::vector<PathSegment>& segments) {
  for (size_t i = 0; i < segments.size(); ++i) {
    pugi::xml_node next = node ? NamedChild(node, segments[i].name) : pugi::xml_node();
    if (next && segments[i].index >= 0) {
      next = ElementWithIndex(next, segments[i].index);
      if (!next) return false;
    }
    if (!next) {
      return std::none_of(segments.begin() + i, segments.end(),
                          [](const PathSegment& s) { return s.index >= 0; });
    }
    node = next;
  }
  return true;
}

// Follows the segments from `node`, creating missing keyed elements when
// `create` is set (callers check CanCreate first).
pugi::xml_node Walk(pugi::xml_node node, const std::vector<PathSegment>& segments, bool create) {
  for (const PathSegment& segment : segments) {
    pugi::xml_node next = NamedChild(node, segment.name);
    if (!next) {
      if (!create) return {};
      next = node.append_child(segment.name.c_str());
    }
    if (segment.index >= 0) {
      next = ElementWithIndex(next, segment.index);
      if (!next) return {};
    }
    node = next;
  }
  return node;
}

std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

void SetTextOf(pugi::xml_node node, std::string_view text) {
  for (pugi::xml_node child = node.first_child(); child;) {
    pugi::xml_node following = child.next_sibling();
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) node.remove_child(child);
    child = following;
  }
  if (!text.empty()) node.prepend_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

bool ReadsAsTrue(std::string text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text == "true" || text == "t" || text == "1" || text == "-1" || text == "yes" || text == "y";
}

}  // namespace

CXMLValueCollection::CXMLValueCollection() : document_(platform::XmlDocument::New()) {}

void CXMLValueCollection::SetDocument(const platform::XmlDocument& document) {
  document_ = document ? document : platform::XmlDocument::New();
}

platform::XmlDocument CXMLValueCollection::GetDocument() const { return document_; }

bool CXMLValueCollection::SetXML(std::string_view text) { return SetXML(text, nullptr); }

bool CXMLValueCollection::SetXML(std::string_view text, std::string* error) {
  document_ = platform::XmlDocument::New();
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;

  // Keep a value made only of blanks (it is the sole text of its element), and
  // keep carriage returns: GetXML writes them as they are, so normalising line
  // ends here would change a stored text on every round trip.
  const unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result result = document_->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  std::string fault;
  if (!result) {
    fault = std::string("XML error at offset ") + std::to_string(result.offset) + ": " + result.description();
  } else {
    int roots = 0;
    for (pugi::xml_node child : document_->children()) {
      if (child.type() == pugi::node_element) ++roots;
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) roots = 2;
    }
    if (roots != 1) fault = "XML error: the text must hold exactly one root element";
  }
  if (fault.empty()) return true;
  document_ = platform::XmlDocument::New();
  if (error) *error = fault;
  return false;
}

std::string CXMLValueCollection::GetXML() const { return document_.ToXml(); }

pugi::xml_node CXMLValueCollection::Find(std::string_view path) const {
  auto segments = settings::ParsePath(path);
  if (!segments) return {};
  pugi::xml_node root = document_->document_element();
  if (!root) return {};
  return Walk(root, *segments, false);
}

pugi::xml_node CXMLValueCollection::FindOrCreate(std::string_view path) {
  auto segments = settings::ParsePath(path);
  if (!segments) return {};
  pugi::xml_node root = document_->document_element();
  if (!CanCreate(root, *segments)) return {};
  if (!root) root = document_->append_child(kRootName);
  return Walk(root, *segments, true);
}

int CXMLValueCollection::GetArrayCount(std::string_view path) const {
  return static_cast<int>(ArrayElements(Find(path)).size());
}

std::string CXMLValueCollection::GetArrayElement(std::string_view path, int position) const {
  const int index = GetArrayElementIndex(path, position);
  if (index < 0) return {};
  return std::string(path) + "[" + std::to_string(index) + "]";
}

int CXMLValueCollection::GetArrayElementIndex(std::string_view path, int position) const {
  if (position < 0) return -1;
  std::vector<pugi::xml_node> elements = ArrayElements(Find(path));
  if (position >= static_cast<int>(elements.size())) return -1;
  return IndexOf(elements[position]).value_or(-1);
}

std::string CXMLValueCollection::GetUniqueArrayElement(std::string_view path, long hint) {
  const int index = GetUniqueArrayElementIndex(path, hint);
  if (index < 0) return {};
  return std::string(path) + "[" + std::to_string(index) + "]";
}

int CXMLValueCollection::GetUniqueArrayElementIndex(std::string_view path, long hint) {
  pugi::xml_node array = FindOrCreate(path);
  if (!array) return -1;

  std::set<int> taken = ParseIndexList(array.attribute(kRetiredAttribute).value());
  for (pugi::xml_node element : ArrayElements(array)) {
    if (auto index = IndexOf(element)) taken.insert(*index);
  }

  long long index = -1;
  if (hint >= 0 && hint <= kLargestHint && !taken.count(static_cast<int>(hint))) {
    index = hint;
  } else {
    long long next = std::max(0LL, array.attribute(kNextAttribute).as_llong(0));
    while (next <= INT_MAX && taken.count(static_cast<int>(next))) ++next;
    if (next > INT_MAX) return -1;
    index = next;
    pugi::xml_attribute counter = array.attribute(kNextAttribute);
    if (!counter) counter = array.append_attribute(kNextAttribute);
    counter.set_value(index + 1);
  }

  pugi::xml_node element = array.append_child(kElementName);
  element.append_attribute(kIndexAttribute).set_value(index);
  return static_cast<int>(index);
}

std::string CXMLValueCollection::GetValue(std::string_view path, int) const {
  pugi::xml_node node = Find(path);
  return node ? TextOf(node) : std::string();
}

bool CXMLValueCollection::SetValue(std::string_view path, std::string_view text, const void*, int create) {
  pugi::xml_node node = create ? FindOrCreate(path) : Find(path);
  if (!node) return false;
  SetTextOf(node, text);
  return true;
}

bool CXMLValueCollection::GetBooleanValue(std::string_view path) const {
  pugi::xml_node node = Find(path);
  return node && ReadsAsTrue(TextOf(node));
}

bool CXMLValueCollection::SetBooleanValue(std::string_view path, bool value) {
  return SetValue(path, value ? "true" : "false");
}

bool CXMLValueCollection::ValueExists(std::string_view path) const { return static_cast<bool>(Find(path)); }

bool CXMLValueCollection::DeleteValue(std::string_view path) {
  pugi::xml_node node = Find(path);
  if (!node) return false;
  pugi::xml_node parent = node.parent();
  if (IsArrayElement(node)) {
    // Remember the index so that it is never handed out again.
    pugi::xml_attribute retired = parent.attribute(kRetiredAttribute);
    if (!retired) retired = parent.append_attribute(kRetiredAttribute);
    std::string list = retired.value();
    if (!list.empty()) list += ' ';
    list += node.attribute(kIndexAttribute).value();
    retired.set_value(list.c_str());
  }
  return parent.remove_child(node);
}

}  // namespace host
