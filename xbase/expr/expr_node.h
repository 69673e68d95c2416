#pragma once
// The compiled form of an expression: a tree whose every node knows its
// result type, so evaluation neither looks up names nor checks types.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xbase/expr/expression.h"

namespace xbase::expr {

enum class Op : std::uint8_t {
  Const,        // constant
  Field,        // table field `index`
  Name,         // a name answered by the NameResolver
  Neg,          // -n
  Not,          // .NOT. l
  And, Or,      // n-ary, short-circuit
  Add, Sub, Mul, Div, Mod, Pow,  // numbers
  Concat,       // c + c
  ConcatMinus,  // c - c: trailing blanks of the left side move to the end
  DatePlus,     // d + n (kids: date, number)
  DateMinus,    // d - n
  DateDiff,     // d - d
  Compare,      // kids of one type, `cmp`
  Contains,     // c $ c
  Builtin,      // built-in function `builtin`
  Host,         // host function
};

enum class CmpOp : std::uint8_t { Eq, ExactEq, Ne, Lt, Le, Gt, Ge };

enum class Builtin : std::uint8_t {
  Upper, Lower, Trim, Ltrim, Alltrim, Substr, Left, Right, Len, At, Str, Val,
  Dtos, Dtoc, Ctod, Stod, Date, Iif, Deleted, Recno, Space, Empty, Padl, Padr,
  Replicate, Abs, Int, Round, Max, Min, Year, Month, Day, Chr, Asc, Isnull,
};

struct Node {
  Op op = Op::Const;
  ValueType type = ValueType::Character;
  int length = 0;    // see Expression::Length
  int decimals = 0;  // numbers
  int position = 0;  // where the node starts in the text, from 1
  int height = 1;    // levels of the tree below and including this node

  CmpOp cmp = CmpOp::Eq;
  Builtin builtin = Builtin::Upper;
  int codePage = 1252;                   // Builtin: the table's code page (UPPER, LOWER)
  int index = 0;                         // Field: FieldInfo::index
  Value constant;                        // Const
  std::string name;                      // Name, Host: as written
  NameResolver* resolver = nullptr;      // Name
  std::shared_ptr<const HostFunction> host;  // Host
  std::vector<std::unique_ptr<Node>> kids;
};

using NodePtr = std::unique_ptr<Node>;

// Deepest tree accepted. Evaluation recurses once per level, so this bounds
// the stack whatever text is given.
inline constexpr int kMaxHeight = 500;

}  // namespace xbase::expr
