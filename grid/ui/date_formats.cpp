#include "grid/ui/date_formats.h"

#include "platform/date_time.h"

namespace grid::ui {

namespace {

// The Qt field for one strftime conversion; null for none.
const char* QtField(char conversion) {
  switch (conversion) {
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "MM";
    case 'b': case 'h': return "MMM";
    case 'B': return "MMMM";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'y': return "yy";
    case 'Y': return "yyyy";
    case 'D': return "MM/dd/yy";
    case 'F': return "yyyy-MM-dd";
    case 'H': return "HH";
    case 'k': return "H";
    case 'I': return "hh";
    case 'l': return "h";
    case 'M': return "mm";
    case 'S': return "ss";
    case 'p': return "AP";
    case 'R': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'r': return "hh:mm:ss AP";
    default: return nullptr;
  }
}

// The same field without a leading zero ("%-d" gives "d").
QString Unpadded(const char* field) {
  const QString f = QString::fromLatin1(field);
  if (f == "dd" || f == "MM" || f == "HH" || f == "hh" || f == "mm" || f == "ss") return f.left(1);
  return f;
}

}  // namespace

QString QtDateTimeFormat(const std::string& format) {
  QString out;
  QString literal;
  auto flushLiteral = [&] {
    if (literal.isEmpty()) return;
    bool plain = true;
    for (QChar c : literal) plain = plain && !c.isLetter() && c != '\'';
    if (plain) {
      out += literal;
    } else {
      QString quoted = literal;
      quoted.replace("'", "''");
      out += '\'' + quoted + '\'';
    }
    literal.clear();
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      literal += QChar::fromLatin1(format[i]);
      continue;
    }
    char c = format[++i];
    bool unpadded = false;
    if ((c == '-' || c == '_' || c == '0' || c == 'E' || c == 'O') && i + 1 < format.size()) {
      unpadded = c == '-';
      c = format[++i];
    }
    if (c == '%') {
      literal += '%';
      continue;
    }
    if (const char* field = QtField(c)) {
      flushLiteral();
      out += unpadded ? Unpadded(field) : QString::fromLatin1(field);
    }
  }
  flushLiteral();
  return out;
}

QString ShortDateDisplayFormat() {
  const QString format = QtDateTimeFormat(platform::KXGetShortDatePrefFormat());
  return format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format;
}

QString TimeDisplayFormat() {
  const QString format = QtDateTimeFormat(platform::KXGetTimePrefFormat());
  return format.isEmpty() ? QStringLiteral("HH:mm") : format;
}

QString ShortDateTimeDisplayFormat() { return ShortDateDisplayFormat() + ' ' + TimeDisplayFormat(); }

}  // namespace grid::ui
