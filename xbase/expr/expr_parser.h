#pragma once
// Builds the typed tree of an expression from its text.

#include <string_view>

#include "xbase/expr/expr_node.h"

namespace xbase::expr {

// Throws Error(kErrExpression), Error(kErrType) or Error(kErrCodePage) with
// a text that says what is wrong and where (see Expression::Parse).
NodePtr ParseTree(std::string_view text, const ExprScope& scope,
                  const FunctionRegistry* functions, NameResolver* names);

}  // namespace xbase::expr
