#include "store/variant_variable.h"

#include <cstring>

namespace VariantVariable {

Variable::Variable(const platform::Variant& value) : value_(value) {}

Variable::Storage Variable::Narrow(std::string_view text) {
  // Strictly less, so the terminating NUL always fits; text exactly as long as the buffer goes to
  // the heap.
  if (text.size() < sizeof(ShortNarrow::bytes)) {
    Storage storage(std::in_place_type<ShortNarrow>);
    auto& bytes = std::get<ShortNarrow>(storage).bytes;
    std::memcpy(bytes.data(), text.data(), text.size());
    bytes[text.size()] = '\0';
    return storage;
  }
  return Storage(std::in_place_type<HeapNarrow>, HeapNarrow{std::string(text)});
}

Variable::Storage Variable::Narrow(std::string&& text) {
  // Short text is copied inline anyway, so only long text is moved into the heap form.
  if (text.size() < sizeof(ShortNarrow::bytes)) return Narrow(std::string_view(text));
  return Storage(std::in_place_type<HeapNarrow>, HeapNarrow{std::move(text)});
}

Variable::Variable(std::u16string_view wide) {
  if (wide.size() < std::tuple_size_v<decltype(ShortWide::units)>) {
    ShortWide s;
    std::copy(wide.begin(), wide.end(), s.units.begin());
    s.units[wide.size()] = u'\0';
    value_ = s;
  } else {
    value_ = HeapWide{std::u16string(wide)};
  }
}

const Variable& Variable::Empty() {
  static const Variable kEmpty;
  return kEmpty;
}

VARTYPE Variable::Type() const {
  switch (value_.index()) {
    case 0: return std::get<platform::Variant>(value_).vt();
    case 1: return kShortString;
    case 2: return platform::VT_LPSTR;
    case 3: return kShortWideString;
    default: return platform::VT_LPWSTR;
  }
}

bool Variable::IsText() const {
  const VARTYPE t = Type();
  return t == platform::VT_BSTR || t == platform::VT_LPSTR || t == platform::VT_LPWSTR ||
         t == kShortString || t == kShortWideString;
}

bool Variable::IsNumeric() const {
  const auto* v = std::get_if<platform::Variant>(&value_);
  return v && v->IsNumeric();
}

bool Variable::IsBlank() const {
  if (IsEmpty() || IsNull()) return true;
  // Text counts as blank only when it is empty; text made of spaces is not blank here.
  return IsText() && GetString()[0] == '\0';
}

const char* Variable::GetString() const {
  if (const auto* s = std::get_if<ShortNarrow>(&value_)) return s->bytes.data();
  if (const auto* h = std::get_if<HeapNarrow>(&value_)) return h->text.c_str();
  if (const auto* v = std::get_if<platform::Variant>(&value_)) {
    if (v->vt() == platform::VT_BSTR) return v->BstrValue().c_str();
    if (v->vt() == platform::VT_EMPTY) return "";
  }
  // Wide text and Variants other than BSTR are converted once and reused; a Variant with no text
  // form gives "".
  if (!cache_) {
    auto cache = std::make_shared<ConversionCache>();
    if (const auto* w = std::get_if<ShortWide>(&value_)) {
      cache->bstr = platform::WideToUtf8(w->units.data());
    } else if (const auto* hw = std::get_if<HeapWide>(&value_)) {
      cache->bstr = platform::WideToUtf8(hw->text);
    } else {
      cache->bstr = std::get<platform::Variant>(value_).ToText().value_or(std::string());
    }
    cache_ = std::move(cache);
  }
  return cache_->bstr.c_str();
}

platform::Variant Variable::ToVariant() const {
  if (const auto* v = std::get_if<platform::Variant>(&value_)) return *v;
  return platform::Variant::Bstr(GetString());
}

double Variable::ToDouble() const {
  // A Variant that cannot convert gives 0.0, as does text that does not parse.
  if (const auto* v = std::get_if<platform::Variant>(&value_)) return v->ToDouble().value_or(0.0);
  return platform::ParseNumber(GetString()).value_or(0.0);
}

std::int64_t Variable::ToInteger() const {
  if (const auto* v = std::get_if<platform::Variant>(&value_)) return v->ToInt64().value_or(0);
  return platform::Variant::Bstr(GetString()).ToInt64().value_or(0);
}

void Variable::Clear() {
  value_ = platform::Variant();
  cache_.reset();
}

// Compares the stored alternatives, so the same text held inline and as a BSTR Variant is unequal;
// the cache plays no part.
bool operator==(const Variable& a, const Variable& b) { return a.value_ == b.value_; }

}  // namespace VariantVariable
