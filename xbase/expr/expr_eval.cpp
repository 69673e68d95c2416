#include "xbase/expr/expr_eval.h"

#include <array>
#include <cmath>
#include <vector>

#include "xbase/expr/expr_functions.h"
#include "xbase/expr/expr_text.h"

namespace xbase::expr {
namespace {

[[noreturn]] void WrongAnswer(const Node& node, const std::string& who, ValueType got) {
  throw Error(kErrType, who + " answered " + TypeName(got) + " where " + TypeName(node.type) +
                            " was expected (at position " + std::to_string(node.position) + ")");
}

Value CallHost(const Node& node, const ExprRecord& record) {
  // Most host functions take a few arguments: keep them on the stack.
  constexpr std::size_t kInline = 4;
  std::array<Value, kInline> inlineArgs;
  std::vector<Value> heapArgs;
  std::span<Value> args;
  if (node.kids.size() <= kInline) {
    args = std::span<Value>(inlineArgs.data(), node.kids.size());
  } else {
    heapArgs.resize(node.kids.size());
    args = heapArgs;
  }
  for (std::size_t i = 0; i < node.kids.size(); ++i) args[i] = Eval(*node.kids[i], record);
  Value result = node.host->call(std::span<const Value>(args.data(), args.size()), record);
  if (result.type != node.type) WrongAnswer(node, node.name + "()", result.type);
  return result;
}

double Arithmetic(Op op, double a, double b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div: return a / b;
    case Op::Mod: {
      // The remainder takes the divisor's sign; x % 0 is x.
      if (b == 0) return a;
      const double r = std::fmod(a, b);
      return r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
    }
    default: return std::pow(a, b);
  }
}

}  // namespace

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::Character: return "Character";
    case ValueType::Numeric: return "Numeric";
    case ValueType::Date: return "Date";
    case ValueType::Logical: return "Logical";
  }
  return "?";
}

bool CompareText(CmpOp op, std::string_view a, std::string_view b) {
  switch (op) {
    case CmpOp::Eq: return TextEqualsPrefix(a, b);
    case CmpOp::Ne: return !TextEqualsPrefix(a, b);
    case CmpOp::ExactEq: return a == b;
    default: break;
  }
  // Inexact comparison: a left side that starts with the right side equals
  // it ('abc'>'ab' is false); otherwise the shorter side is blank padded.
  const int c = TextEqualsPrefix(a, b) ? 0 : CompareTextPadded(a, b);
  switch (op) {
    case CmpOp::Lt: return c < 0;
    case CmpOp::Gt: return c > 0;
    case CmpOp::Le: return c <= 0;
    default: return c >= 0;
  }
}

bool CompareValues(CmpOp op, const Value& a, const Value& b) {
  if (a.type == ValueType::Character) return CompareText(op, a.text, b.text);
  double x = 0, y = 0;
  switch (a.type) {
    case ValueType::Numeric: x = a.number; y = b.number; break;
    case ValueType::Date: x = static_cast<double>(a.julian); y = static_cast<double>(b.julian); break;
    default: x = a.logical ? 1 : 0; y = b.logical ? 1 : 0; break;
  }
  switch (op) {
    case CmpOp::Eq: case CmpOp::ExactEq: return x == y;
    case CmpOp::Ne: return x != y;
    case CmpOp::Lt: return x < y;
    case CmpOp::Gt: return x > y;
    case CmpOp::Le: return x <= y;
    case CmpOp::Ge: return x >= y;
  }
  return false;
}

const Value& EvalRef(const Node& node, const ExprRecord& record, Value& scratch) {
  if (node.op == Op::Const) return node.constant;
  scratch = Eval(node, record);
  return scratch;
}

bool EvalLogical(const Node& node, const ExprRecord& record) {
  switch (node.op) {
    case Op::And:
      for (const auto& kid : node.kids) {
        if (!EvalLogical(*kid, record)) return false;
      }
      return true;
    case Op::Or:
      for (const auto& kid : node.kids) {
        if (EvalLogical(*kid, record)) return true;
      }
      return false;
    case Op::Not: return !EvalLogical(*node.kids[0], record);
    case Op::Compare: {
      // The commonest filter term, a character field against a constant,
      // compares the record's own bytes.
      const Node& left = *node.kids[0];
      const Node& right = *node.kids[1];
      if (left.op == Op::Field && right.op == Op::Const && left.type == ValueType::Character) {
        if (std::optional<std::string_view> bytes = record.CharacterBytes(left.index))
          return CompareText(node.cmp, *bytes, right.constant.text);
      }
      Value sa, sb;
      return CompareValues(node.cmp, EvalRef(*node.kids[0], record, sa),
                           EvalRef(*node.kids[1], record, sb));
    }
    case Op::Contains: {
      Value sa, sb;
      return FindText(EvalRef(*node.kids[0], record, sa).text,
                      EvalRef(*node.kids[1], record, sb).text) > 0;
    }
    default: return Eval(node, record).logical;
  }
}

Value Eval(const Node& node, const ExprRecord& record) {
  switch (node.op) {
    case Op::Const: return node.constant;
    case Op::Field: {
      Value v = record.Field(node.index);
      if (v.type != node.type) WrongAnswer(node, "field '" + node.name + "'", v.type);
      return v;
    }
    case Op::Name: {
      Value v = node.resolver->ValueOf(node.name);
      if (v.type != node.type) WrongAnswer(node, "'" + node.name + "'", v.type);
      return v;
    }
    case Op::Neg: return Value::Num(-Eval(*node.kids[0], record).number);
    case Op::Not: case Op::And: case Op::Or: case Op::Compare: case Op::Contains:
      return Value::Bool(EvalLogical(node, record));
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod: case Op::Pow: {
      Value sa, sb;
      return Value::Num(Arithmetic(node.op, EvalRef(*node.kids[0], record, sa).number,
                                   EvalRef(*node.kids[1], record, sb).number));
    }
    case Op::Concat: {
      Value left = Eval(*node.kids[0], record);
      Value sb;
      left.text += EvalRef(*node.kids[1], record, sb).text;
      return left;
    }
    case Op::ConcatMinus: {
      Value left = Eval(*node.kids[0], record);
      Value sb;
      const std::size_t kept = TrimRight(left.text).size();
      const std::size_t blanks = left.text.size() - kept;
      left.text.resize(kept);
      left.text += EvalRef(*node.kids[1], record, sb).text;
      left.text.append(blanks, ' ');
      return left;
    }
    case Op::DatePlus: case Op::DateMinus: {
      const std::int64_t julian = Eval(*node.kids[0], record).julian;
      Value sb;
      const double days = EvalRef(*node.kids[1], record, sb).number;
      // The blank date stays blank; so does a result outside the calendar.
      if (julian == 0 || !std::isfinite(days) || std::fabs(days) > 4e6) return Value::Date(0);
      const auto delta = static_cast<std::int64_t>(std::trunc(days));
      return Value::Date(node.op == Op::DatePlus ? julian + delta : julian - delta);
    }
    case Op::DateDiff: {
      const std::int64_t a = Eval(*node.kids[0], record).julian;
      const std::int64_t b = Eval(*node.kids[1], record).julian;
      return Value::Num(a == 0 || b == 0 ? 0.0 : static_cast<double>(a - b));
    }
    case Op::Builtin: return EvalBuiltin(node, record);
    case Op::Host: return CallHost(node, record);
  }
  return Value();
}

}  // namespace xbase::expr
