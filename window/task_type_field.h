#pragma once
// The issue-type column: a list of the types of the shared views block. An
// issue with several types ("--") shows "Multiple".

#include <string>

#include "grid/browse_field.h"

class CKXTaskTypeField : public grid::CBrowseField {
 public:
  explicit CKXTaskTypeField(std::string caption = "Type", int width = 0);
  // Reads the types again from the host's shared views block.
  void Reload();
  std::string GetText(grid::CDataSet& data) const override;
};
