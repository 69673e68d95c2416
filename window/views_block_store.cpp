#include "window/views_block_store.h"

#include <string>

#include "custom/views.h"
#include "custom/view_filter_model.h"
#include "host/host_services.h"
#include "window/task_manager_texts.h"

bool StoreViewsBlockOrWarn(bool shared, const platform::XmlDocument& block) {
  if (custom::StoreViewsBlock(shared, block)) return true;
  host::KXMessageBox(std::string(task_manager_text::kViewsNotStoredMessage), host::MB_OK | host::MB_ICONEXCLAMATION,
                     std::string(custom::kApplicationTitle));
  return false;
}
