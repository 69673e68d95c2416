/*
 * Builds the shared pugixml documents behind XmlDocument handles: New makes an empty one, Parse
 * reads UTF-8 text and ToXml writes a document back as compact text.
 */
#include "platform/xml_document.h"

#include <sstream>

namespace platform {

XmlDocument XmlDocument::New() { return XmlDocument(std::make_shared<pugi::xml_document>()); }

XmlDocument XmlDocument::Parse(std::string_view text, std::string* error) {
  auto doc = std::make_shared<pugi::xml_document>();
  // Keep texts exactly as stored: carriage returns and blanks-only values
  // are data in the settings documents.
  const unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  // Failure gives a null handle, not an exception; the partly loaded document is freed with its
  // pointer.
  if (!result) {
    if (error) {
      *error = std::string("XML error at offset ") + std::to_string(result.offset) + ": " + result.description();
    }
    return XmlDocument();
  }
  return XmlDocument(std::move(doc));
}

std::string XmlDocument::ToXml() const {
  if (!doc_) return {};
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so the output keeps the whitespace that Parse
  // preserved.
  doc_->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace platform
