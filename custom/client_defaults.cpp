/*
 * Seeds a client file's shared and personal views blocks on first load. Each block goes through
 * its own fresh settings collection, and the return value reports whether either block gained
 * defaults.
 */
#include "custom/client_defaults.h"

#include "custom/issue_types.h"
#include "custom/views.h"
#include "host/settings_collection.h"

namespace custom {

int WriteDefaults(platform::XmlDocument& sharedBlock, platform::XmlDocument& personalBlock,
                  std::string_view country) {
  int written = 0;
  if (sharedBlock) {
    host::CXMLValueCollection collection;
    collection.SetDocument(sharedBlock);
    if (collection.GetArrayCount(kTypesArray) == 0) {
      WriteDefaultTypes(collection, country);
      written = 1;
    }
    // The document is taken back even when nothing was written, so the caller always holds the
    // collection's document.
    sharedBlock = collection.GetDocument();
  }
  if (personalBlock) {
    host::CXMLValueCollection collection;
    collection.SetDocument(personalBlock);
    if (!collection.ValueExists(kViewsArray)) {
      DefaultCollection(collection);
      written = 1;
    }
    personalBlock = collection.GetDocument();
  }
  return written;
}

}  // namespace custom
