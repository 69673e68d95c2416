#pragma once
// Evaluation of a compiled expression tree on one record.

#include "xbase/expr/expr_node.h"

namespace xbase::expr {

Value Eval(const Node& node, const ExprRecord& record);
// The value of `node`: a reference to the constant itself for a constant
// node (no copy), else evaluated into `scratch`.
const Value& EvalRef(const Node& node, const ExprRecord& record, Value& scratch);
bool EvalLogical(const Node& node, const ExprRecord& record);

// The comparison `op` of two values of the same type.
bool CompareValues(CmpOp op, const Value& left, const Value& right);
// The same for two character values.
bool CompareText(CmpOp op, std::string_view left, std::string_view right);

const char* TypeName(ValueType type);

}  // namespace xbase::expr
