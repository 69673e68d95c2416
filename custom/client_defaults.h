#pragma once
// What a client file receives the first time a task manager loads its views:
// the default issue types in the shared block and the default views in the
// personal block.

#include <string_view>

#include "platform/xml_document.h"

namespace custom {

// Writes the default types into the shared block when it has none and the
// default views into the personal block when it has no "tasks/views" value.
// A null document is left alone. Each document is taken back from its
// collection into the caller's variable. Returns 1 when either was written
// (the caller then hands both blocks to the host), else 0.
int WriteDefaults(platform::XmlDocument& sharedBlock, platform::XmlDocument& personalBlock,
                  std::string_view country);

}  // namespace custom
