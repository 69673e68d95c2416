/*
 * Reads and edits INI text held in a string, classifying each line as a section header, an entry
 * or other text. Section and key names match ignoring ASCII case. Lookup returns the first
 * matching value, unquoted. WithValue rebuilds the text with one entry replaced or added and
 * copies every other line as it was. File writes go through a temporary file renamed over the
 * target.
 */
#include "platform/ini_file.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/ascii_case.h"

namespace platform::ini {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}


// One line of an INI text, classified.
struct Line {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string_view name;   // section or key
  std::string_view value;  // entries only, trimmed
};

Line Classify(std::string_view raw) {
  const std::string_view s = Trim(raw);
  Line line;
  if (s.empty() || s.front() == ';' || s.front() == '#') return line;
  if (s.front() == '[') {
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos) return line;  // malformed: ignored
    line.kind = Line::kSection;
    // Anything after ']' is ignored, so "[main] ; note" names the section main.
    line.name = Trim(s.substr(1, close - 1));
    return line;
  }
  // Splitting at the first '=' lets values contain '='.
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = Line::kEntry;
  line.name = Trim(s.substr(0, eq));
  line.value = Trim(s.substr(eq + 1));
  // A line such as "=x" has no key and is treated as other text.
  if (line.name.empty()) line.kind = Line::kOther;
  return line;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // A final newline yields no empty last line, but blank lines inside the text are kept.
    start = end + 1;
  }
  return lines;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// A value as written: quoted when trimming or unquoting would change it.
std::string Quote(std::string_view v) {
  // Values with outer blanks or an outer pair of quotes are wrapped in quotes, so Trim and then
  // Unquote give the value back unchanged.
  const bool needs = !v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' ||
                                    v.back() == '\t' || (v.front() == '"' && v.back() == '"' && v.size() >= 2));
  return needs ? "\"" + std::string(v) + "\"" : std::string(v);
}

}  // namespace

std::optional<std::string> Lookup(std::string_view text, std::string_view section, std::string_view key) {
  bool inSection = false;
  for (std::string_view raw : SplitLines(text)) {
    const Line line = Classify(raw);
    // Every header resets inSection, so a repeated section is searched again and the first
    // matching key wins.
    if (line.kind == Line::kSection)
      inSection = EqualsIgnoringAsciiCase(line.name, section);
    else if (line.kind == Line::kEntry && inSection && EqualsIgnoringAsciiCase(line.name, key))
      return Unquote(line.value);
  }
  return std::nullopt;
}

std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::string entry = std::string(key) + "=" + Quote(value);
  std::vector<std::string> out;
  bool inSection = false, done = false;
  std::ptrdiff_t lastEntryOfSection = -1;  // where a new key goes
  for (std::string_view raw : SplitLines(text)) {
    const Line line = Classify(raw);
    if (!done && line.kind == Line::kSection) {
      if (inSection) {
        // The section ended without the key, so the new entry goes after its last entry, or after
        // the header, and ahead of any trailing comments or blank lines.
        out.insert(out.begin() + lastEntryOfSection + 1, entry);
        done = true;
      }
      inSection = EqualsIgnoringAsciiCase(line.name, section);
      // Starts at the header itself, for a section that has no entries.
      if (inSection) lastEntryOfSection = static_cast<std::ptrdiff_t>(out.size());
    } else if (!done && inSection && line.kind == Line::kEntry) {
      if (EqualsIgnoringAsciiCase(line.name, key)) {
        out.push_back(entry);
        done = true;
        continue;
      }
      lastEntryOfSection = static_cast<std::ptrdiff_t>(out.size());
    }
    out.emplace_back(raw);
  }
  if (!done && inSection) {
    out.insert(out.begin() + lastEntryOfSection + 1, entry);
    done = true;
  }
  if (!done) {
    // A blank line separates the new section from the text before it, unless a blank line is
    // already there.
    if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
    out.push_back("[" + std::string(section) + "]");
    out.push_back(entry);
  }
  std::string result;
  // Input lines keep any '\r'; every line gets '\n', the last one included.
  for (const std::string& l : out) result += l + "\n";
  return result;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // Binary mode keeps the bytes unchanged; a file that cannot be opened or read gives nullopt.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool WriteFileAtomically(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  // Errors here are ignored; a missing directory shows up when the temporary file fails to open.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The process id keeps concurrent processes from writing the same temporary file.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  // On POSIX, rename replaces the target in one step, so readers see either the old or the new
  // text; on failure the temporary file is removed.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace platform::ini
