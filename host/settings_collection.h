#pragma once
// The host's settings collection: values in an XML document addressed by
// slash-separated paths ("tasks/types", "tasks/typenone/archive"), with arrays
// whose elements are addressed by element index ("tasks/views[12]/name").
// An element index names the same element for as long as the document lives
// and is never given to another element. The XML layout is in
// docs/settings-collection.md.

#include <string>
#include <string_view>

#include "platform/xml_document.h"

namespace host {

class CXMLValueCollection {
 public:
  // Starts on a new empty document.
  CXMLValueCollection();

  // Wraps (shares) a document; a null handle is replaced by a new empty document.
  void SetDocument(const platform::XmlDocument& document);
  // The wrapped document, for handing back to the host.
  platform::XmlDocument GetDocument() const;

  // Loads a whole XML text into a new document; an empty text gives an empty
  // collection. False, with an empty collection, when the text is not XML.
  bool SetXML(std::string_view text);
  // The same, giving a one-line description of the fault in `error` (when not null).
  bool SetXML(std::string_view text, std::string* error);
  // The whole document as text.
  std::string GetXML() const;

  // Number of elements of an array; 0 when absent.
  int GetArrayCount(std::string_view path) const;
  // Path ("tasks/views[12]") of the element at a position; empty when out of range.
  std::string GetArrayElement(std::string_view path, int position) const;
  // Element index of the element at a position; -1 when out of range.
  int GetArrayElementIndex(std::string_view path, int position) const;
  // Appends a new element, creating the array when absent, and returns its
  // path / its index. `hint` is -1 or a 24-bit number that becomes the index
  // when no element has it and none had it before; otherwise the collection
  // picks an index never used in this array. Empty / -1 for a malformed path.
  std::string GetUniqueArrayElement(std::string_view path, long hint);
  int GetUniqueArrayElementIndex(std::string_view path, long hint);

  // The text at a path; empty when absent.
  std::string GetValue(std::string_view path, int flags = 0) const;
  // Stores a text, creating the missing elements of the path (only when
  // `create` is non-zero). False, with nothing changed, for a malformed path
  // or one naming an element index that its array does not have: elements are
  // made only by GetUniqueArrayElement.
  bool SetValue(std::string_view path, std::string_view text, const void* reserved = nullptr, int create = 1);
  // Booleans; a missing value reads as false.
  bool GetBooleanValue(std::string_view path) const;
  bool SetBooleanValue(std::string_view path, bool value);
  bool ValueExists(std::string_view path) const;
  // Removes a value, an element or a whole array, with everything below it;
  // false when nothing was there.
  bool DeleteValue(std::string_view path);

 private:
  // The element a path names, or null when it is absent or the path is malformed.
  pugi::xml_node Find(std::string_view path) const;
  // The same, creating missing keyed elements; null when the path is malformed
  // or names an element index that the array does not have.
  pugi::xml_node FindOrCreate(std::string_view path);

  platform::XmlDocument document_;
};

}  // namespace host
