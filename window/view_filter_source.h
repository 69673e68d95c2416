#pragma once
// The data the filter dialog of an Issues window offers: the issue types of
// the shared views block, the users, the documents of the client file and
// today's date.

#include "custom/view_filter_model.h"

class CKXTaskManager;

// The filter dialog's model for the manager's client file: the issue types
// of the shared block, the user list and the documents of the manager's
// document table (none when it has none), with today's local date from the
// system clock.
custom::ViewFilterModel MakeViewFilterModel(CKXTaskManager& manager);
