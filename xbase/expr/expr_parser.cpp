/*
 * Compiles the lexer's tokens into a Node tree by recursive descent, checking operand types and
 * setting each node's type, length and decimals as it builds. The levels, from loosest to
 * tightest, are .OR., .AND., .NOT., comparisons and $, + and -, * / %, power, unary sign, then
 * primaries. A name is resolved as alias->field, then as a call when '(' follows, then as a field,
 * then through the NameResolver, and otherwise it is an error. Two limits bound recursion: Nesting
 * guards count open prefixes, parentheses and calls, and Make refuses any tree taller than
 * kMaxHeight.
 */
#include "xbase/expr/expr_parser.h"

#include <algorithm>
#include <cstdlib>

#include "xbase/expr/expr_eval.h"
#include "xbase/expr/expr_functions.h"
#include "xbase/expr/expr_lexer.h"
#include "xbase/expr/expr_number.h"
#include "xbase/expr/expr_text.h"

namespace xbase::expr {
namespace {

// Deepest nesting of parentheses, calls and prefix operators. The parser
// recurses through every precedence level per nesting, so this keeps its
// stack small whatever text is given.
constexpr int kMaxNesting = 100;

std::string At(int position) { return " at position " + std::to_string(position); }

// N F I B Y become Numeric, D and T become Date, L becomes Logical, and any other letter becomes
// Character.
ValueType TypeOfField(char fieldType) {
  switch (fieldType) {
    case 'N': case 'F': case 'I': case 'B': case 'Y': return ValueType::Numeric;
    case 'D': case 'T': return ValueType::Date;
    case 'L': return ValueType::Logical;
    default: return ValueType::Character;
  }
}

class Parser {
 public:
  // `scope` is held by reference and must outlive the Parser. Name nodes keep `names` as a raw
  // pointer.
  Parser(std::vector<Token> tokens, const ExprScope& scope, const FunctionRegistry* functions,
         NameResolver* names)
      : tokens_(std::move(tokens)), scope_(scope), functions_(functions), names_(names) {}

  NodePtr Parse() {
    // Text that is empty or only blanks tokenizes to the End token alone.
    if (Peek().kind == Tok::End) throw Error(kErrExpression, "the expression is empty");
    NodePtr root = ParseOr();
    // Leftover input, as in "A B", is reported at its first token that was not consumed.
    if (Peek().kind != Tok::End) Unexpected();
    return root;
  }

 private:
  // Each guard covers one recursive descent. It increments nesting_ on entry and throws beyond
  // kMaxNesting, and its destructor decrements on every exit, so nesting_ counts the open
  // prefixes, parentheses and calls along the current path.
  class Nesting {
   public:
    Nesting(Parser& p, int position) : p_(p) {
      if (++p_.nesting_ > kMaxNesting) {
        throw Error(kErrExpression, "the expression is nested too deeply" + At(position));
      }
    }
    ~Nesting() { --p_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& p_;
  };

  const Token& Peek() const { return tokens_[pos_]; }
  // Take never moves past End, so Peek stays in range however often it is called at the end. The
  // references it returns point into tokens_, which never changes size, so they stay valid.
  const Token& Take() {
    const Token& t = tokens_[pos_];
    if (t.kind != Tok::End) ++pos_;
    return t;
  }

  [[noreturn]] void Unexpected() const {
    const Token& t = Peek();
    if (t.kind == Tok::End) {
      throw Error(kErrExpression, "unexpected end of expression" + At(t.position));
    }
    throw Error(kErrExpression, "unexpected " + Describe(t) + At(t.position));
  }

  // A node over `kids`, refused when the tree grows too deep to evaluate.
  static NodePtr Make(Op op, ValueType type, int position, std::vector<NodePtr> kids) {
    // The height is one more than the tallest kid, so kids of heights 3 and 5 give 6. Leaves built
    // without Make keep the default of 1.
    auto node = std::make_unique<Node>();
    node->op = op;
    node->type = type;
    node->position = position;
    int height = 0;
    for (const auto& k : kids) height = std::max(height, k->height);
    node->height = height + 1;
    if (node->height > kMaxHeight) {
      throw Error(kErrExpression, "the expression is nested too deeply" + At(position));
    }
    node->kids = std::move(kids);
    return node;
  }
  // Leaving `b` null gives a node with one kid, as for Neg and Not.
  static NodePtr Make(Op op, ValueType type, int position, NodePtr a, NodePtr b = nullptr) {
    std::vector<NodePtr> kids;
    kids.push_back(std::move(a));
    if (b) kids.push_back(std::move(b));
    return Make(op, type, position, std::move(kids));
  }

  // op.text is the operator as written, so the message shows "&" or ".and." as the user typed it.
  static void RequireLogical(const Token& op, const Node& operand) {
    if (operand.type != ValueType::Logical) {
      throw Error(kErrType, "'" + op.text + "' needs Logical operands, not " +
                                TypeName(operand.type) + At(op.position));
    }
  }

  // .OR. and .AND. chains become one node with every operand, so a long
  // list of alternatives stays a shallow tree.
  NodePtr ParseChain(Tok kind, Op op, NodePtr (Parser::*next)()) {
    // "a .OR. b .OR. c" becomes one Or node with three kids and a height of 2. A single operand
    // with no operator after it is returned unchecked, so non-Logical terms pass through this
    // level.
    NodePtr first = (this->*next)();
    if (Peek().kind != kind) return first;
    std::vector<NodePtr> kids;
    const int position = first->position;
    // The node takes the position of its first operand; errors cite the operator token in front of
    // the operand that failed.
    const Token* opToken = &Peek();
    RequireLogical(*opToken, *first);
    kids.push_back(std::move(first));
    while (Peek().kind == kind) {
      opToken = &Take();
      NodePtr operand = (this->*next)();
      RequireLogical(*opToken, *operand);
      kids.push_back(std::move(operand));
    }
    NodePtr node = Make(op, ValueType::Logical, position, std::move(kids));
    node->length = 1;
    return node;
  }

  NodePtr ParseOr() { return ParseChain(Tok::Or, Op::Or, &Parser::ParseAnd); }
  NodePtr ParseAnd() { return ParseChain(Tok::And, Op::And, &Parser::ParseNot); }

  // .NOT. binds looser than comparisons, so ".NOT. a = b" negates the whole comparison. Each
  // repeated "!" adds one nesting level.
  NodePtr ParseNot() {
    if (Peek().kind != Tok::Not) return ParseRelational();
    const Token& op = Take();
    Nesting guard(*this, op.position);
    NodePtr operand = ParseNot();
    RequireLogical(op, *operand);
    NodePtr node = Make(Op::Not, ValueType::Logical, op.position, std::move(operand));
    node->length = 1;
    return node;
  }

  static bool IsRelational(Tok k) {
    return k == Tok::Eq || k == Tok::ExactEq || k == Tok::Ne || k == Tok::Lt || k == Tok::Le ||
           k == Tok::Gt || k == Tok::Ge || k == Tok::Dollar;
  }

  // Comparisons chain to the left: "a = b = c" compares the Logical result of a = b with c, so c
  // must be Logical. Both sides need the same type, and $ also needs Character on both sides.
  NodePtr ParseRelational() {
    NodePtr left = ParseAdditive();
    while (IsRelational(Peek().kind)) {
      const Token& op = Take();
      NodePtr right = ParseAdditive();
      if (left->type != right->type ||
          (op.kind == Tok::Dollar && left->type != ValueType::Character)) {
        throw Error(kErrType, "'" + op.text + "' cannot compare " + TypeName(left->type) +
                                  " and " + TypeName(right->type) + At(op.position));
      }
      const int position = left->position;
      NodePtr node;
      if (op.kind == Tok::Dollar) {
        node = Make(Op::Contains, ValueType::Logical, position, std::move(left), std::move(right));
      } else {
        node = Make(Op::Compare, ValueType::Logical, position, std::move(left), std::move(right));
        switch (op.kind) {
          case Tok::Eq: node->cmp = CmpOp::Eq; break;
          case Tok::ExactEq: node->cmp = CmpOp::ExactEq; break;
          case Tok::Ne: node->cmp = CmpOp::Ne; break;
          case Tok::Lt: node->cmp = CmpOp::Lt; break;
          case Tok::Le: node->cmp = CmpOp::Le; break;
          case Tok::Gt: node->cmp = CmpOp::Gt; break;
          // Only Ge can reach this default, because Dollar is handled above and IsRelational
          // admits nothing else.
          default: node->cmp = CmpOp::Ge; break;
        }
      }
      node->length = 1;
      left = std::move(node);
    }
    return left;
  }

  [[noreturn]] static void CannotCombine(const Token& op, const Node& a, const Node& b) {
    throw Error(kErrType, "'" + op.text + "' cannot combine " + TypeName(a.type) + " and " +
                              TypeName(b.type) + At(op.position));
  }

  // The length is at least 8, or more if either operand is wider; the decimals are the larger of
  // the two. For 1.5 + 12.25 that gives length 8 with 2 decimals.
  static NodePtr Numeric(Op op, int position, NodePtr a, NodePtr b) {
    const int length = std::max({8, a->length, b->length});
    const int decimals = std::max(a->decimals, b->decimals);
    NodePtr node = Make(op, ValueType::Numeric, position, std::move(a), std::move(b));
    node->length = length;
    node->decimals = decimals;
    return node;
  }

  // Allowed pairs are N±N, C±C, D±N, N+D and D−D (which gives a Numeric result); every other pair
  // throws. The length of a concatenation is capped, so 60000 + 10000 gives 65535.
  NodePtr Combine(const Token& op, NodePtr a, NodePtr b) {
    using VT = ValueType;
    const int position = a->position;
    const VT ta = a->type, tb = b->type;
    if (op.kind == Tok::Plus || op.kind == Tok::Minus) {
      const bool plus = op.kind == Tok::Plus;
      if (ta == VT::Numeric && tb == VT::Numeric) {
        return Numeric(plus ? Op::Add : Op::Sub, position, std::move(a), std::move(b));
      }
      if (ta == VT::Character && tb == VT::Character) {
        const int length = std::min(a->length + b->length, kMaxTextResult);
        NodePtr n = Make(plus ? Op::Concat : Op::ConcatMinus, VT::Character, position,
                         std::move(a), std::move(b));
        n->length = length;
        return n;
      }
      if (ta == VT::Date && tb == VT::Numeric) {
        NodePtr n = Make(plus ? Op::DatePlus : Op::DateMinus, VT::Date, position, std::move(a),
                         std::move(b));
        n->length = 8;
        return n;
      }
      if (plus && ta == VT::Numeric && tb == VT::Date) {
        // The kids are swapped so that DatePlus always has the date first, whichever side it was
        // written on.
        NodePtr n = Make(Op::DatePlus, VT::Date, position, std::move(b), std::move(a));
        n->length = 8;
        return n;
      }
      if (!plus && ta == VT::Date && tb == VT::Date) {
        NodePtr n = Make(Op::DateDiff, VT::Numeric, position, std::move(a), std::move(b));
        n->length = 8;
        return n;
      }
      CannotCombine(op, *a, *b);
    }
    // The other operators accept only two Numeric operands.
    if (ta != VT::Numeric || tb != VT::Numeric) CannotCombine(op, *a, *b);
    // Pow is the fallback because Tok::Power is the only other operator that ParsePower passes in.
    const Op kind = op.kind == Tok::Star      ? Op::Mul
                    : op.kind == Tok::Slash   ? Op::Div
                    : op.kind == Tok::Percent ? Op::Mod
                                              : Op::Pow;
    return Numeric(kind, position, std::move(a), std::move(b));
  }

  NodePtr ParseAdditive() {
    NodePtr left = ParseMultiplicative();
    while (Peek().kind == Tok::Plus || Peek().kind == Tok::Minus) {
      const Token& op = Take();
      left = Combine(op, std::move(left), ParseMultiplicative());
    }
    return left;
  }

  NodePtr ParseMultiplicative() {
    NodePtr left = ParsePower();
    while (Peek().kind == Tok::Star || Peek().kind == Tok::Slash || Peek().kind == Tok::Percent) {
      const Token& op = Take();
      left = Combine(op, std::move(left), ParsePower());
    }
    return left;
  }

  // Power chains to the left as well: "2^3^2" parses as (2^3)^2.
  NodePtr ParsePower() {
    NodePtr left = ParseUnary();
    while (Peek().kind == Tok::Power) {
      const Token& op = Take();
      left = Combine(op, std::move(left), ParseUnary());
    }
    return left;
  }

  // A sign binds tighter than power, so "-2^2" parses as (-2)^2. A unary plus only checks its
  // operand and returns it.
  NodePtr ParseUnary() {
    if (Peek().kind != Tok::Minus && Peek().kind != Tok::Plus) return ParsePrimary();
    const Token& op = Take();
    Nesting guard(*this, op.position);
    NodePtr operand = ParseUnary();
    if (operand->type != ValueType::Numeric) {
      throw Error(kErrType, "'" + op.text + "' needs a Numeric operand, not " +
                                TypeName(operand->type) + At(op.position));
    }
    if (op.kind == Tok::Plus) return operand;
    const int length = operand->length, decimals = operand->decimals;
    // "-5" becomes a single constant placed at the minus sign; it keeps the length and decimals of
    // 5.
    if (operand->op == Op::Const) {  // fold -5 into a constant
      operand->constant.number = -operand->constant.number;
      operand->position = op.position;
      return operand;
    }
    NodePtr node = Make(Op::Neg, ValueType::Numeric, op.position, std::move(operand));
    node->length = length;
    node->decimals = decimals;
    return node;
  }

  // Constants skip Make, so their height stays at the default of 1.
  static NodePtr Constant(Value v, int position, int length, int decimals = 0) {
    auto node = std::make_unique<Node>();
    node->op = Op::Const;
    node->type = v.type;
    node->constant = std::move(v);
    node->position = position;
    node->length = length;
    node->decimals = decimals;
    return node;
  }

  void Expect(Tok kind, const char* what) {
    if (Peek().kind != kind) {
      throw Error(kErrExpression, std::string("missing ") + what + At(Peek().position));
    }
    Take();
  }

  NodePtr ParsePrimary() {
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::Number: {
        Take();
        const auto point = t.text.find('.');
        // The decimals are the digits after the point: "12.50" gives 2 and ".5" gives 1. The
        // length is the text's width but never below 8, so "123456789.5" gets 11.
        const int decimals =
            point == std::string::npos ? 0 : static_cast<int>(t.text.size() - point - 1);
        return Constant(Value::Num(std::strtod(t.text.c_str(), nullptr)), t.position,
                        std::max(8, static_cast<int>(t.text.size())), decimals);
      }
      case Tok::String: {
        Take();
        // The text is converted into the table's encoding; the recorded length is capped at
        // kMaxTextResult while the bytes are kept whole.
        std::string bytes = scope_.ToTableText(t.text);
        const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), kMaxTextResult));
        return Constant(Value::Char(std::move(bytes)), t.position, length);
      }
      case Tok::True: case Tok::False:
        Take();
        return Constant(Value::Bool(t.kind == Tok::True), t.position, 1);
      // Parentheses add no node; the inner tree is returned as it is.
      case Tok::LParen: {
        Take();
        Nesting guard(*this, t.position);
        NodePtr inner = ParseOr();
        Expect(Tok::RParen, "')'");
        return inner;
      }
      case Tok::Name: return ParseName();
      default: Unexpected();
    }
  }

  NodePtr FieldNode(const FieldInfo& info, const Token& where, std::string name) {
    auto node = std::make_unique<Node>();
    node->op = Op::Field;
    node->type = TypeOfField(info.type);
    node->index = info.index;
    node->name = std::move(name);
    node->position = where.position;
    node->decimals = info.decimals;
    switch (node->type) {
      case ValueType::Date: node->length = 8; break;
      case ValueType::Logical: node->length = 1; break;
      default: node->length = info.length; break;
    }
    // Binary numbers: the width they are shown in, not their bytes.
    switch (info.type) {
      case 'I': node->length = 11; node->decimals = 0; break;
      case 'B': node->length = 20; break;
      case 'Y': node->length = 20; node->decimals = 4; break;
      default: break;
    }
    return node;
  }

  NodePtr ParseName() {
    const Token& name = Take();
    // For "ALIAS->FIELD" the field is looked up under the alias. The node takes the field name
    // alone but the alias's position.
    if (Peek().kind == Tok::Arrow) {
      Take();
      if (Peek().kind != Tok::Name) {
        throw Error(kErrExpression, "missing field name after '->'" + At(Peek().position));
      }
      const Token& field = Take();
      auto info = scope_.FindField(name.text, field.text);
      if (!info) {
        throw Error(kErrExpression, "unknown field '" + name.text + "->" + field.text + "'" +
                                        At(name.position));
      }
      return FieldNode(*info, name, field.text);
    }
    // A name followed by '(' is always parsed as a call, even when a field has that name.
    if (Peek().kind == Tok::LParen) return ParseCall(name);
    if (auto info = scope_.FindField({}, name.text)) return FieldNode(*info, name, name.text);
    if (names_) {
      if (auto type = names_->TypeOf(name.text)) {
        auto node = std::make_unique<Node>();
        node->op = Op::Name;
        node->type = *type;
        node->name = name.text;
        node->resolver = names_;
        node->position = name.position;
        // The width of a Character name is not known until evaluation, so it gets kUnknownLength.
        node->length = *type == ValueType::Date ? 8
                       : *type == ValueType::Logical ? 1
                       : *type == ValueType::Numeric ? 8
                                                     : kUnknownLength;
        return node;
      }
    }
    throw Error(kErrExpression, "unknown field or function '" + name.text + "'" + At(name.position));
  }

  // Each argument is a full expression, and "F()" gives zero arguments.
  NodePtr ParseCall(const Token& name) {
    const Token& open = Take();
    Nesting guard(*this, open.position);
    std::vector<NodePtr> args;
    if (Peek().kind != Tok::RParen) {
      args.push_back(ParseOr());
      while (Peek().kind == Tok::Comma) {
        Take();
        args.push_back(ParseOr());
      }
    }
    Expect(Tok::RParen, "')'");

    // A registered host function takes precedence over a built-in of the same name. An entry with
    // no callable is refused with the argument-count message.
    const HostFunction* host = functions_ ? functions_->Find(name.text) : nullptr;
    if (host) {
      const int n = static_cast<int>(args.size());
      if (n < host->minArgs || n > host->maxArgs || !host->call) {
        throw Error(kErrExpression,
                    name.text + "() takes " +
                        (host->minArgs == host->maxArgs
                             ? std::to_string(host->minArgs)
                             : std::to_string(host->minArgs) + " to " + std::to_string(host->maxArgs)) +
                        " arguments, not " + std::to_string(n) + "," + At(name.position));
      }
      NodePtr node = Make(Op::Host, host->result, name.position, std::move(args));
      node->name = name.text;
      // The node holds its own copy of the registry entry.
      node->host = std::make_shared<const HostFunction>(*host);
      // Character results use the host's declared length, or kUnknownLength when that is 0 or
      // less; Logical results get 1 and the rest get 8.
      node->length = host->result == ValueType::Character
                         ? (host->length > 0 ? host->length : kUnknownLength)
                         : host->result == ValueType::Logical ? 1 : 8;
      return node;
    }
    const BuiltinInfo* info = FindBuiltin(name.text);
    if (!info) throw Error(kErrExpression, "unknown function '" + name.text + "'" + At(name.position));
    // Character is only a placeholder here: TypeBuiltin checks the arguments and sets the real
    // type, length and decimals. The upper-cased name is stored on the node.
    NodePtr node = Make(Op::Builtin, ValueType::Character, name.position, std::move(args));
    node->codePage = scope_.CodePageNumber();
    node->name = Upper(name.text);
    TypeBuiltin(*node, *info);
    return node;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int nesting_ = 0;
  const ExprScope& scope_;
  const FunctionRegistry* functions_;
  NameResolver* names_;
};

}  // namespace

// Tokenizing happens first, so a UTF-8 or lexical error is reported before any syntax error.
NodePtr ParseTree(std::string_view text, const ExprScope& scope,
                  const FunctionRegistry* functions, NameResolver* names) {
  return Parser(Tokenize(text), scope, functions, names).Parse();
}

}  // namespace xbase::expr
