#pragma once
// Storing a views block with the host, as every view command of the Issues
// window does it.

#include "platform/xml_document.h"

// Hands the shared or personal views block to the host. When the host refuses
// it or is absent, tells the user the views were not stored (a message box)
// and answers false; true when stored.
bool StoreViewsBlockOrWarn(bool shared, const platform::XmlDocument& block);
