#pragma once
// The scripting library loaded once for a test suite, as the programs load
// it at start (SetUpTestSuite: LoadSuiteScripting; TearDownTestSuite:
// ForgetSuiteClientFile), so that the module's events reach it.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/scripting/scripting_loader.h"

namespace testing_support {

inline std::optional<app::LoadedScripting>& SuiteScripting() {
  static std::optional<app::LoadedScripting> scripting;
  return scripting;
}

inline void LoadSuiteScripting() {
  std::string error;
  SuiteScripting() = app::LoadedScripting::Load("", error);
  ASSERT_TRUE(SuiteScripting().has_value()) << error;
}

inline void ForgetSuiteClientFile() {
  if (SuiteScripting()) SuiteScripting()->SetClientFile("");
}

}  // namespace testing_support
