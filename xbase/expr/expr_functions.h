#pragma once
// The built-in functions: their names, arguments, result types and evaluation.

#include <string_view>

#include "xbase/expr/expr_node.h"

namespace xbase::expr {

struct BuiltinInfo {
  std::string_view name;  // upper case
  Builtin id;
  int minArgs;
  int maxArgs;
  // One letter per argument: C N D L, or '*' for any type.
  std::string_view argTypes;
};

// The built-in function called `name` (any case), or null.
const BuiltinInfo* FindBuiltin(std::string_view name);

// Checks the arguments already attached to `call` (count, types) and sets
// its result type, length and decimals. Throws Error(kErrExpression) for a
// wrong count, Error(kErrType) for a wrong type.
void TypeBuiltin(Node& call, const BuiltinInfo& info);

Value EvalBuiltin(const Node& call, const ExprRecord& record);

// Length() of a Character result whose length depends on the record.
inline constexpr int kUnknownLength = 254;

}  // namespace xbase::expr
