#include "xbase/expr/expr_functions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "xbase/expr/expr_date.h"
#include "xbase/expr/expr_eval.h"
#include "xbase/expr/expr_number.h"
#include "xbase/expr/expr_text.h"

namespace xbase::expr {
namespace {

constexpr BuiltinInfo kBuiltins[] = {
    {"UPPER", Builtin::Upper, 1, 1, "C"},
    {"LOWER", Builtin::Lower, 1, 1, "C"},
    {"TRIM", Builtin::Trim, 1, 1, "C"},
    {"RTRIM", Builtin::Trim, 1, 1, "C"},
    {"LTRIM", Builtin::Ltrim, 1, 1, "C"},
    {"ALLTRIM", Builtin::Alltrim, 1, 1, "C"},
    {"SUBSTR", Builtin::Substr, 2, 3, "CNN"},
    {"LEFT", Builtin::Left, 2, 2, "CN"},
    {"RIGHT", Builtin::Right, 2, 2, "CN"},
    {"LEN", Builtin::Len, 1, 1, "C"},
    {"AT", Builtin::At, 2, 2, "CC"},
    {"STR", Builtin::Str, 1, 3, "NNN"},
    {"VAL", Builtin::Val, 1, 1, "C"},
    {"DTOS", Builtin::Dtos, 1, 1, "D"},
    {"DTOC", Builtin::Dtoc, 1, 1, "D"},
    {"CTOD", Builtin::Ctod, 1, 1, "C"},
    {"STOD", Builtin::Stod, 1, 1, "C"},
    {"DATE", Builtin::Date, 0, 0, ""},
    {"IIF", Builtin::Iif, 3, 3, "L**"},
    {"DELETED", Builtin::Deleted, 0, 0, ""},
    {"RECNO", Builtin::Recno, 0, 0, ""},
    {"SPACE", Builtin::Space, 1, 1, "N"},
    {"EMPTY", Builtin::Empty, 1, 1, "*"},
    {"PADL", Builtin::Padl, 2, 3, "CNC"},
    {"PADR", Builtin::Padr, 2, 3, "CNC"},
    {"REPLICATE", Builtin::Replicate, 2, 2, "CN"},
    {"ABS", Builtin::Abs, 1, 1, "N"},
    {"INT", Builtin::Int, 1, 1, "N"},
    {"ROUND", Builtin::Round, 2, 2, "NN"},
    {"MAX", Builtin::Max, 2, 2, "**"},
    {"MIN", Builtin::Min, 2, 2, "**"},
    {"YEAR", Builtin::Year, 1, 1, "D"},
    {"MONTH", Builtin::Month, 1, 1, "D"},
    {"DAY", Builtin::Day, 1, 1, "D"},
    {"CHR", Builtin::Chr, 1, 1, "N"},
    {"ISNULL", Builtin::Isnull, 1, 1, "*"},
    {"ASC", Builtin::Asc, 1, 1, "C"},
};

ValueType TypeOfLetter(char letter) {
  switch (letter) {
    case 'N': return ValueType::Numeric;
    case 'D': return ValueType::Date;
    case 'L': return ValueType::Logical;
    default: return ValueType::Character;
  }
}

[[noreturn]] void FailType(const Node& call, const std::string& what) {
  throw Error(kErrType, call.name + "() " + what + " at position " + std::to_string(call.position));
}

// A whole number from a double, kept in a range where arithmetic on it is safe.
long long ToCount(double d) {
  if (std::isnan(d)) return 0;
  return static_cast<long long>(std::clamp(d, -1e12, 1e12));
}

// The constant value of a numeric argument, when it has one.
bool ConstNumber(const Node& arg, long long& out) {
  if (arg.op == Op::Const && arg.type == ValueType::Numeric) {
    out = ToCount(arg.constant.number);
    return true;
  }
  return false;
}

// A numeric constant as a node, for arguments the call leaves out.
NodePtr NumberNode(int value, int position) {
  auto node = std::make_unique<Node>();
  node->op = Op::Const;
  node->type = ValueType::Numeric;
  node->length = 8;
  node->position = position;
  node->constant = Value::Num(value);
  return node;
}

int ClampLength(long long n) {
  return static_cast<int>(std::clamp<long long>(n, 0, kMaxTextResult));
}

// Refuses a text result too long to build.
void CheckResultLength(const Node& call, long long n) {
  if (n > kMaxTextResult) {
    throw Error(kErrExpression, call.name + "(): a length of " + std::to_string(n) +
                                    " is out of range (at most " +
                                    std::to_string(kMaxTextResult) + ")");
  }
}

std::string Pad(const Node& call, std::string_view s, long long width, std::string_view fill,
                bool left) {
  if (width <= 0) return std::string();
  CheckResultLength(call, width);
  const auto w = static_cast<std::size_t>(width);
  if (s.size() >= w) return std::string(left ? s.substr(s.size() - w) : s.substr(0, w));
  const char f = fill.empty() ? ' ' : fill[0];
  std::string pad(w - s.size(), f);
  return left ? pad + std::string(s) : std::string(s) + pad;
}

}  // namespace

const BuiltinInfo* FindBuiltin(std::string_view name) {
  const std::string upper = Upper(name);
  for (const auto& info : kBuiltins) {
    if (info.name == upper) return &info;
  }
  return nullptr;
}

void TypeBuiltin(Node& call, const BuiltinInfo& info) {
  const int n = static_cast<int>(call.kids.size());
  if (n < info.minArgs || n > info.maxArgs) {
    std::string count = info.minArgs == info.maxArgs
                            ? std::to_string(info.minArgs)
                            : std::to_string(info.minArgs) + " to " + std::to_string(info.maxArgs);
    throw Error(kErrExpression, call.name + "() takes " + count + " argument" +
                                    (info.maxArgs == 1 ? "" : "s") + ", not " + std::to_string(n) +
                                    ", at position " + std::to_string(call.position));
  }
  for (int i = 0; i < n; ++i) {
    const char want = info.argTypes[static_cast<std::size_t>(i)];
    if (want == '*') continue;
    if (call.kids[i]->type != TypeOfLetter(want)) {
      FailType(call, "argument " + std::to_string(i + 1) + " must be " +
                         TypeName(TypeOfLetter(want)) + ", not " + TypeName(call.kids[i]->type) + ",");
    }
  }
  call.builtin = info.id;
  const auto& k = call.kids;
  const int len0 = n > 0 ? k[0]->length : 0;
  long long c = 0;
  auto character = [&call](int length) {
    call.type = ValueType::Character;
    call.length = length;
  };
  auto numeric = [&call](int decimals = 0) {
    call.type = ValueType::Numeric;
    call.length = 8;
    call.decimals = decimals;
  };
  switch (info.id) {
    case Builtin::Upper: case Builtin::Lower: case Builtin::Trim:
    case Builtin::Ltrim: case Builtin::Alltrim:
      character(len0);
      break;
    case Builtin::Substr:
      character(n == 3 && ConstNumber(*k[2], c) ? std::min(len0, ClampLength(c)) : len0);
      break;
    case Builtin::Left: case Builtin::Right:
      character(ConstNumber(*k[1], c) ? std::min(len0, ClampLength(c)) : len0);
      break;
    case Builtin::Str:
      // A field without a width is shown in the field's width and decimals.
      if (n == 1 && k[0]->op == Op::Field) {
        const int width = k[0]->length, decimals = k[0]->decimals;
        call.kids.push_back(NumberNode(width, call.position));
        call.kids.push_back(NumberNode(decimals, call.position));
      }
      character(call.kids.size() < 2 ? 10 : ConstNumber(*k[1], c) ? ClampLength(c) : kUnknownLength);
      break;
    case Builtin::Space: case Builtin::Padl: case Builtin::Padr:
      character(ConstNumber(*k[n == 1 ? 0 : 1], c) ? ClampLength(c) : kUnknownLength);
      break;
    case Builtin::Replicate:
      character(ConstNumber(*k[1], c) ? ClampLength(c * len0) : kUnknownLength);
      break;
    case Builtin::Dtos: case Builtin::Dtoc:
      character(8);
      break;
    case Builtin::Chr:
      character(1);
      break;
    case Builtin::Len: case Builtin::At: case Builtin::Recno: case Builtin::Year:
    case Builtin::Month: case Builtin::Day: case Builtin::Asc: case Builtin::Int:
      numeric();
      break;
    case Builtin::Val:
      numeric(2);
      break;
    case Builtin::Abs: case Builtin::Round:
      numeric(k[0]->decimals);
      call.length = std::max(8, k[0]->length);
      break;
    case Builtin::Ctod: case Builtin::Stod: case Builtin::Date:
      call.type = ValueType::Date;
      call.length = 8;
      break;
    case Builtin::Deleted: case Builtin::Empty: case Builtin::Isnull:
      call.type = ValueType::Logical;
      call.length = 1;
      break;
    case Builtin::Iif: case Builtin::Max: case Builtin::Min: {
      const Node& a = *k[n - 2];
      const Node& b = *k[n - 1];
      if (a.type != b.type) {
        FailType(call, std::string("cannot choose between ") + TypeName(a.type) + " and " +
                           TypeName(b.type));
      }
      if (info.id != Builtin::Iif && a.type == ValueType::Logical) {
        FailType(call, "cannot order Logical values");
      }
      call.type = a.type;
      call.length = std::max(a.length, b.length);
      call.decimals = std::max(a.decimals, b.decimals);
      break;
    }
  }
}

Value EvalBuiltin(const Node& call, const ExprRecord& record) {
  const auto& k = call.kids;
  Value s0, s1;
  auto text = [&](std::size_t i, Value& scratch) -> const std::string& {
    return EvalRef(*k[i], record, scratch).text;
  };
  auto number = [&](std::size_t i) {
    Value scratch;
    return EvalRef(*k[i], record, scratch).number;
  };
  auto date = [&](std::size_t i) {
    Value scratch;
    return EvalRef(*k[i], record, scratch).julian;
  };
  switch (call.builtin) {
    case Builtin::Upper: return Value::Char(Upper(text(0, s0), call.codePage));
    case Builtin::Lower: return Value::Char(Lower(text(0, s0), call.codePage));
    case Builtin::Trim: return Value::Char(std::string(TrimRight(text(0, s0))));
    case Builtin::Ltrim: return Value::Char(std::string(TrimLeft(text(0, s0))));
    case Builtin::Alltrim: return Value::Char(std::string(TrimLeft(TrimRight(text(0, s0)))));
    case Builtin::Substr: {
      const std::string& s = text(0, s0);
      long long start = ToCount(number(1));
      if (start < 1) start = 1;
      if (start > static_cast<long long>(s.size())) return Value::Char({});
      const auto from = static_cast<std::size_t>(start - 1);
      std::size_t count = s.size() - from;
      if (k.size() == 3) {
        const long long want = ToCount(number(2));
        if (want <= 0) return Value::Char({});
        count = std::min<std::size_t>(count, static_cast<std::size_t>(want));
      }
      return Value::Char(s.substr(from, count));
    }
    case Builtin::Left: case Builtin::Right: {
      const std::string& s = text(0, s0);
      const long long want = ToCount(number(1));
      if (want <= 0) return Value::Char({});
      const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(want));
      return Value::Char(call.builtin == Builtin::Left ? s.substr(0, n) : s.substr(s.size() - n));
    }
    case Builtin::Len: return Value::Num(static_cast<double>(text(0, s0).size()));
    case Builtin::At: return Value::Num(FindText(text(0, s0), text(1, s1)));
    case Builtin::Str: {
      const long long width = k.size() > 1 ? ToCount(number(1)) : 10;
      const long long decimals = k.size() > 2 ? ToCount(number(2)) : 0;
      CheckResultLength(call, width);
      return Value::Char(FormatStr(number(0), static_cast<int>(std::max(0LL, width)),
                                   static_cast<int>(std::clamp(decimals, 0LL, 300LL))));
    }
    case Builtin::Val: return Value::Num(ParseVal(text(0, s0)));
    case Builtin::Dtos: return Value::Char(DateToDtos(date(0)));
    case Builtin::Dtoc: return Value::Char(DateToDtoc(date(0)));
    case Builtin::Ctod: return Value::Date(DateFromCtod(text(0, s0)));
    case Builtin::Stod: return Value::Date(DateFromStod(text(0, s0)));
    case Builtin::Date: return Value::Date(Today());
    case Builtin::Iif: return Eval(EvalLogical(*k[0], record) ? *k[1] : *k[2], record);
    case Builtin::Deleted: return Value::Bool(record.Deleted());
    case Builtin::Recno: return Value::Num(record.RecNo());
    case Builtin::Space: {
      const long long n = ToCount(number(0));
      CheckResultLength(call, n);
      return Value::Char(std::string(static_cast<std::size_t>(std::max(0LL, n)), ' '));
    }
    case Builtin::Isnull: return Value::Bool(EvalRef(*k[0], record, s0).null);
    case Builtin::Empty: {
      const Value& v = EvalRef(*k[0], record, s0);
      switch (v.type) {
        case ValueType::Character: return Value::Bool(TrimRight(v.text).empty());
        case ValueType::Numeric: return Value::Bool(v.number == 0.0);
        case ValueType::Date: return Value::Bool(v.julian == 0);
        case ValueType::Logical: return Value::Bool(!v.logical);
      }
      return Value::Bool(false);
    }
    case Builtin::Padl: case Builtin::Padr: {
      const std::string& s = text(0, s0);
      const long long width = ToCount(number(1));
      const std::string_view fill = k.size() > 2 ? std::string_view(text(2, s1)) : " ";
      return Value::Char(Pad(call, s, width, fill, call.builtin == Builtin::Padl));
    }
    case Builtin::Replicate: {
      const std::string& s = text(0, s0);
      const long long times = ToCount(number(1));
      if (times <= 0 || s.empty()) return Value::Char({});
      CheckResultLength(call, times * static_cast<long long>(s.size()));
      std::string out;
      out.reserve(static_cast<std::size_t>(times) * s.size());
      for (long long i = 0; i < times; ++i) out += s;
      return Value::Char(std::move(out));
    }
    case Builtin::Abs: return Value::Num(std::fabs(number(0)));
    case Builtin::Int: return Value::Num(std::trunc(number(0)));
    case Builtin::Round: {
      const double v = number(0);
      const long long places = ToCount(number(1));
      if (places > 15 || !std::isfinite(v)) return Value::Num(v);
      const double factor = std::pow(10.0, static_cast<double>(std::max(places, -300LL)));
      return Value::Num(std::round(v * factor) / factor);
    }
    case Builtin::Max: case Builtin::Min: {
      const Value& a = EvalRef(*k[0], record, s0);
      const Value& b = EvalRef(*k[1], record, s1);
      const bool aFirst = CompareValues(call.builtin == Builtin::Max ? CmpOp::Ge : CmpOp::Le, a, b);
      return aFirst ? a : b;
    }
    case Builtin::Year: case Builtin::Month: case Builtin::Day: {
      int y = 0, m = 0, d = 0;
      YmdFromJulian(date(0), y, m, d);
      return Value::Num(call.builtin == Builtin::Year ? y : call.builtin == Builtin::Month ? m : d);
    }
    case Builtin::Chr: {
      const long long c = ToCount(number(0));
      if (c < 0 || c > 255) {
        throw Error(kErrExpression, call.name + "(): the code " + std::to_string(c) + " is out of range (0 to 255)");
      }
      return Value::Char(std::string(1, static_cast<char>(static_cast<unsigned char>(c))));
    }
    case Builtin::Asc: {
      const std::string& s = text(0, s0);
      return Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    }
  }
  return Value();
}

}  // namespace xbase::expr
