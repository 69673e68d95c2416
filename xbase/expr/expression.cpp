#include "xbase/expr/expression.h"

#include "xbase/expr/expr_eval.h"
#include "xbase/expr/expr_node.h"
#include "xbase/expr/expr_parser.h"
#include "xbase/expr/expr_text.h"

namespace xbase {

void FunctionRegistry::Register(std::string_view name, HostFunction function) {
  functions_.insert_or_assign(expr::Upper(name), std::move(function));
}

const HostFunction* FunctionRegistry::Find(std::string_view name) const {
  const auto it = functions_.find(expr::Upper(name));
  return it == functions_.end() ? nullptr : &it->second;
}

struct Expression::Impl {
  std::string source;
  expr::NodePtr root;
};

Expression Expression::Parse(std::string_view text, const ExprScope& scope,
                             const FunctionRegistry* functions, NameResolver* names) {
  auto impl = std::make_unique<Impl>();
  impl->source = std::string(text);
  impl->root = expr::ParseTree(text, scope, functions, names);
  return Expression(std::move(impl));
}

Expression::Expression(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

ValueType Expression::Type() const { return impl_->root->type; }
int Expression::Length() const { return impl_->root->length; }
const std::string& Expression::Source() const { return impl_->source; }

Value Expression::Evaluate(const ExprRecord& record) const {
  return expr::Eval(*impl_->root, record);
}

}  // namespace xbase
