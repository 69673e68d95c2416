#include "window/view_filter_source.h"

#include <cmath>

#include "custom/issue_types.h"
#include "custom/views.h"
#include "host/settings_collection.h"
#include "platform/clock.h"
#include "window/task_document_field.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

custom::ViewFilterModel MakeViewFilterModel(CKXTaskManager& manager) {
  host::CXMLValueCollection catalogue;
  catalogue.SetDocument(custom::FetchViewsBlock(true));
  std::vector<custom::FilterDocument> documents;
  DATA4* table = manager.GetCodeBase() ? d4data(manager.GetCodeBase(), "SH") : nullptr;
  for (const CKXTaskDocumentField::Choice& choice : CKXTaskDocumentField::Choices(table)) {
    if (!choice.kxguid.empty()) documents.push_back({choice.kxguid, choice.Text()});
  }
  // Today as a whole OLE day (the dialog's dates carry no time).
  const double today = std::floor(platform::NowLocal());
  return custom::ViewFilterModel(custom::ListIssueTypes(catalogue), custom::CurrentFilterUsers(),
                                 std::move(documents), today);
}
