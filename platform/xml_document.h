#pragma once
// XML documents as the host hands them around: a shared handle on one pugixml
// document. Copies share the document; a default-constructed handle is null.

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace platform {

class XmlDocument {
 public:
  XmlDocument() = default;  // null handle

  // A new, empty document.
  static XmlDocument New();
  // Parses `text`; on malformed text returns a null handle and, when `error`
  // is given, a one-line description of the fault.
  static XmlDocument Parse(std::string_view text, std::string* error = nullptr);

  explicit operator bool() const { return static_cast<bool>(doc_); }
  pugi::xml_document* get() const { return doc_.get(); }
  pugi::xml_document& operator*() const { return *doc_; }
  pugi::xml_document* operator->() const { return doc_.get(); }

  // The document as text, without an XML declaration; empty for a null handle.
  std::string ToXml() const;

  // True when both handles share one document (or both are null).
  friend bool operator==(const XmlDocument& a, const XmlDocument& b) { return a.doc_ == b.doc_; }

 private:
  explicit XmlDocument(std::shared_ptr<pugi::xml_document> doc) : doc_(std::move(doc)) {}
  std::shared_ptr<pugi::xml_document> doc_;
};

}  // namespace platform
