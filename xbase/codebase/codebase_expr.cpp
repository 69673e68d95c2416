// The CodeBase-style calls for expressions, filtered iteration and CRC-32.
#include <cmath>
#include <cstdio>
#include <limits>

#include <zlib.h>

#include "xbase/codebase/codebase_internal.h"
#include "xbase/format/dbf_field.h"
#include "xbase/index/index_key.h"

using xbase::Error;
using xbase::Guarded;

// Binds a parsed expression to the handle it was parsed on. Every evaluation reads that handle's
// cursor and reports errors to its environment, so the handle must stay open while the EXPR4 is
// used.
struct EXPR4 {
  DATA4* data = nullptr;
  xbase::Expression expression;
};

// An empty expression means the filter text was null or blank. Then only the end-of-table check
// and, with x4skipDeleted, the deleted check decide whether a record matches.
struct X4FILTER::Impl {
  DATA4* data = nullptr;
  std::optional<xbase::Expression> expression;
  int flags = 0;
};

namespace xbase {

// Whole numbers under 1e15 in magnitude print as integers: 42.0 gives "42". Other numbers use %g
// with max(length, 15) significant digits, so 0.1 gives "0.1". Character values go from the
// table's code page to UTF-8. Dates go through FormatDate, and logicals become "T" or "F".
std::string ValueText(const Table& table, const Value& value, int length) {
  char buffer[64];
  switch (value.type) {
    case ValueType::Character:
      return table.Codes().ToUtf8(value.text);
    case ValueType::Numeric: {
      double v = value.number;
      if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v)) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v));
      } else {
        std::snprintf(buffer, sizeof buffer, "%.*g", std::max(length, 15), v);
      }
      return buffer;
    }
    case ValueType::Date: {
      std::string text = FormatDate(value.julian);
      return text;
    }
    case ValueType::Logical:
      return value.logical ? "T" : "F";
  }
  return {};
}

}  // namespace xbase

namespace {

// Dates count as their Julian day number, logicals as 1 or 0, and character text goes through
// ParseNumber.
double ValueNumber(const xbase::Value& v) {
  switch (v.type) {
    case xbase::ValueType::Numeric: return v.number;
    case xbase::ValueType::Date: return static_cast<double>(v.julian);
    case xbase::ValueType::Logical: return v.logical ? 1.0 : 0.0;
    default: return xbase::ParseNumber(v.text);
  }
}

// A cursor at the end never matches. A non-logical result counts as false, although x4init_info
// already refuses non-logical filters.
bool Matches(const X4FILTER::Impl& x) {
  const auto& cursor = x.data->cursor;
  if (cursor.Eof()) return false;
  if ((x.flags & x4skipDeleted) && cursor.Deleted()) return false;
  if (!x.expression) return true;
  xbase::Value v = x.expression->Evaluate(cursor);
  return v.type == xbase::ValueType::Logical && v.logical;
}

// Null when x4init_info was never called, failed, or was undone by x4release. Callers then return
// kErrUsage, or 0 for x4matches.
X4FILTER::Impl* Ready(X4FILTER* x4) {
  if (!x4 || !x4->impl || !x4->impl->data) return nullptr;
  return x4->impl.get();
}

// Steps from the current record in `direction` until a matching record, the
// end or the start.
int StepToMatch(X4FILTER::Impl& x, long direction) {
  // Moves one record per turn. A cursor result other than kSuccess (end or start) is passed back
  // unchanged, which is why callers compare it with xbase::kEof and xbase::kBof.
  auto& cursor = x.data->cursor;
  for (;;) {
    int r = cursor.Skip(direction);
    if (r != xbase::kSuccess) return r;
    if (Matches(x)) return r4success;
  }
}

}  // namespace

// --- Expressions --------------------------------------------------------------

EXPR4* expr4parse(DATA4* d4, const char* text) {
  // A thrown Error becomes a null result with the environment's error set. A null text is parsed
  // as the empty string. Field names resolve through the handle's scope.
  if (!d4) return nullptr;
  return Guarded(d4->code, static_cast<EXPR4*>(nullptr), [&] {
    xbase::HandleScope scope(*d4);
    auto expression = xbase::Expression::Parse(text ? text : "", scope, &d4->code->functions);
    return new EXPR4{d4, std::move(expression)};
  });
}

void expr4free(EXPR4* e4) { delete e4; }

// '\0' when e4 is null.
char expr4type(EXPR4* e4) {
  if (!e4) return '\0';
  switch (e4->expression.Type()) {
    case xbase::ValueType::Character: return 'C';
    case xbase::ValueType::Numeric: return 'N';
    case xbase::ValueType::Date: return 'D';
    case xbase::ValueType::Logical: return 'L';
  }
  return '\0';
}

int expr4len(EXPR4* e4) { return e4 ? e4->expression.Length() : 0; }

// Only character values are converted to UTF-8; the other types come back as evaluated.
xbase::Value expr4value(EXPR4* e4) {
  if (!e4) return {};
  return Guarded(e4->data->code, xbase::Value(), [&] {
    xbase::Value v = e4->expression.Evaluate(e4->data->cursor);
    if (v.type == xbase::ValueType::Character) v.text = e4->data->cursor.GetTable().Codes().ToUtf8(v.text);
    return v;
  });
}

// The expression's declared length sets the %g precision in ValueText once it exceeds 15.
std::string expr4str(EXPR4* e4) {
  if (!e4) return {};
  return Guarded(e4->data->code, std::string(), [&] {
    xbase::Value v = e4->expression.Evaluate(e4->data->cursor);
    return xbase::ValueText(e4->data->cursor.GetTable(), v, e4->expression.Length());
  });
}

double expr4double(EXPR4* e4) {
  if (!e4) return 0.0;
  return Guarded(e4->data->code, 0.0, [&] { return ValueNumber(e4->expression.Evaluate(e4->data->cursor)); });
}

// A non-logical result is true when its number is nonzero. For example, a numeric 2.5 gives 1 and
// 0.0 gives 0.
int expr4true(EXPR4* e4) {
  if (!e4) return 0;
  return Guarded(e4->data->code, 0, [&] {
    xbase::Value v = e4->expression.Evaluate(e4->data->cursor);
    if (v.type == xbase::ValueType::Logical) return v.logical ? 1 : 0;
    return ValueNumber(v) != 0.0 ? 1 : 0;
  });
}

// zlib's crc32 takes a uInt length, so larger buffers are fed in chunks of at most that size.
// Chaining each chunk's result as the next seed gives the same checksum as a single call over the
// whole buffer.
unsigned long CRC32(unsigned long seed, const void* data, std::size_t len) {
  const auto* bytes = static_cast<const Bytef*>(data);
  unsigned long crc = seed;
  while (len > 0) {
    auto chunk = static_cast<uInt>(std::min<std::size_t>(len, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, bytes, chunk);
    bytes += chunk;
    len -= chunk;
  }
  return crc;
}

// --- Filtered iteration -------------------------------------------------------

X4FILTER::X4FILTER() = default;
X4FILTER::~X4FILTER() = default;

// The previous filter is dropped before parsing. A failed call therefore leaves the iterator
// unready instead of keeping the old filter. Text made only of spaces, tabs, CR or LF selects
// every record.
int x4init_info(X4FILTER* x4, DATA4* d4, const char* expression, int flags, xbase::NameResolver* names) {
  if (!x4 || !d4) return xbase::kErrUsage;
  x4->impl.reset();
  return Guarded(d4->code, static_cast<int>(xbase::kErrExpression), [&] {
    auto impl = std::make_unique<X4FILTER::Impl>();
    impl->data = d4;
    impl->flags = flags;
    std::string text = expression ? expression : "";
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
      xbase::HandleScope scope(*d4);
      impl->expression = xbase::Expression::Parse(text, scope, &d4->code->functions, names);
      if (impl->expression->Type() != xbase::ValueType::Logical) {
        throw Error(xbase::kErrExpression, "the filter \"" + text + "\" is not a logical expression");
      }
    }
    x4->impl = std::move(impl);
    return 0;
  });
}

// Stays on the first record in order when it matches, otherwise steps forward. When nothing
// matches, the cursor's end code comes back from StepToMatch.
int x4top(X4FILTER* x4) {
  auto* x = Ready(x4);
  if (!x) return xbase::kErrUsage;
  return Guarded(x->data->code, static_cast<int>(xbase::kErrRead), [&] {
    // One lock for the whole step, however many records the filter passes over.
    xbase::Table::ReadScope scope(x->data->cursor.GetTable());
    int r = x->data->cursor.Top();
    if (r != xbase::kSuccess) return r;
    if (Matches(*x)) return static_cast<int>(r4success);
    return StepToMatch(*x, 1);
  });
}

// When no record matches, stepping back hits the start. The cursor is then parked at the end and
// r4eof returned, so an empty iteration reads the same from either end.
int x4bottom(X4FILTER* x4) {
  auto* x = Ready(x4);
  if (!x) return xbase::kErrUsage;
  return Guarded(x->data->code, static_cast<int>(xbase::kErrRead), [&] {
    // One lock for the whole step, however many records the filter passes over.
    xbase::Table::ReadScope scope(x->data->cursor.GetTable());
    auto& cursor = x->data->cursor;
    int r = cursor.Bottom();
    if (r != xbase::kSuccess) return r;
    if (Matches(*x)) return static_cast<int>(r4success);
    r = StepToMatch(*x, -1);
    if (r == xbase::kBof) {
      // Nothing matches: the iteration is empty.
      cursor.GoEof();
      return static_cast<int>(r4eof);
    }
    return r;
  });
}

// Each of the |n| steps moves to the next matching record. With n = -2 and one match before the
// current record, the first step lands on it and the second reaches the start. x4top then returns
// to the first match, MarkBof flags it, and r4bof is returned. With n = 0 nothing moves, and r4eof
// comes back only when the cursor is already at the end.
int x4skip(X4FILTER* x4, long n) {
  auto* x = Ready(x4);
  if (!x) return xbase::kErrUsage;
  return Guarded(x->data->code, static_cast<int>(xbase::kErrRead), [&] {
    // One lock for the whole step, however many records the filter passes over.
    xbase::Table::ReadScope scope(x->data->cursor.GetTable());
    auto& cursor = x->data->cursor;
    long direction = n < 0 ? -1 : 1;
    for (long i = 0; i < (n < 0 ? -n : n); ++i) {
      int r = StepToMatch(*x, direction);
      if (r == xbase::kEof) return static_cast<int>(r4eof);
      if (r == xbase::kBof) {
        // Before the first matching record: stand on it, flagged as the start.
        int top = x4top(x4);
        if (top != r4success) return top;
        cursor.MarkBof();
        return static_cast<int>(r4bof);
      }
      if (r != r4success) return r;
    }
    if (n == 0 && cursor.Eof()) return static_cast<int>(r4eof);
    return static_cast<int>(r4success);
  });
}

// Throws kErrUsage when no tag is selected. The key is converted to the table's code page only for
// character tags; other key types go to EncodeSeekKey as given.
int x4seek(X4FILTER* x4, const char* key) {
  auto* x = Ready(x4);
  if (!x) return xbase::kErrUsage;
  return Guarded(x->data->code, static_cast<int>(xbase::kErrUsage), [&] {
    // One lock for the whole step, however many records the filter passes over.
    xbase::Table::ReadScope scope(x->data->cursor.GetTable());
    auto& cursor = x->data->cursor;
    if (cursor.SelectedTag() < 0) throw Error(xbase::kErrUsage, "no tag is selected to seek in");
    const auto& info = cursor.GetTable().Tag(static_cast<std::size_t>(cursor.SelectedTag())).cdx->Info();
    std::string text = info.keyType == xbase::KeyType::Character
                           ? cursor.GetTable().Codes().FromUtf8(key ? key : "", "the seek key")
                           : std::string(key ? key : "");
    std::string wanted = xbase::EncodeSeekKey(text, info);
    int r = cursor.Seek(wanted);
    // Past every key: r4eof before any filter test.
    if (r == xbase::kEof) return static_cast<int>(r4eof);
    bool found = r == xbase::kSuccess;
    // Step over records the filter leaves out while the key still matches.
    while (!Matches(*x)) {
      if (cursor.Skip(1) != xbase::kSuccess) return static_cast<int>(r4eof);
      if (found && cursor.CurrentKey().compare(0, wanted.size(), wanted) != 0) found = false;
    }
    return static_cast<int>(found ? r4success : r4after);
  });
}

// 0 when the iterator is not ready or the evaluation throws.
int x4matches(X4FILTER* x4) {
  auto* x = Ready(x4);
  if (!x) return 0;
  return Guarded(x->data->code, 0, [&] { return Matches(*x) ? 1 : 0; });
}

// The X4FILTER can be prepared again with x4init_info afterwards.
void x4release(X4FILTER* x4) {
  if (x4) x4->impl.reset();
}
