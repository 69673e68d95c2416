#pragma once
// Rebuilds, from the writes and syncs an operation made (xbase/base/write_log.h),
// the files as a power cut could have left them on the device, and hands
// each such picture to a check.
//
// The model: a write, truncation, creation, move or removal is in the system's cache
// until a sync says otherwise. Syncing a file puts its data on the device;
// syncing a folder puts its names (files created or moved into it) there.
// What is still in the cache at the moment of the cut may have reached the
// device in part, in any order, and a write may have been cut at a 512-byte
// sector boundary. So at every point where the operation synced (and at its
// end) the pictures are: the synced state plus each prefix of the unsynced
// steps in the order they were made, each prefix of them in the opposite
// order, and each prefix followed by part of the next write cut at a sector
// boundary.
//
// Header-only: the tests of every layer may use it without a library.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "xbase/base/write_log.h"
#include "xbase/table/commit_journal.h"

namespace crash_simulator {

namespace fs = std::filesystem;
using xbase::write_log::Event;
using xbase::write_log::Kind;

constexpr std::uint64_t kSector = 512;

// One picture of the folder after a power cut: file name -> bytes.
using Picture = std::map<std::string, std::string>;

struct Point {
  int notes = 0;            // Note events made before the cut (operations committed)
  std::string description;  // where, for failure messages
};

class Disk {
 public:
  // The folder's files as they are on the device when the recording starts.
  explicit Disk(const fs::path& folder) : folder_(folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const int node = NewNode();
      std::ifstream in(entry.path(), std::ios::binary);
      nodes_[node].cached = std::string(std::istreambuf_iterator<char>(in), {});
      nodes_[node].device = nodes_[node].cached;
      names_[entry.path().filename().string()] = node;
    }
    deviceNames_ = names_;
  }

  // Calls `check` with every picture the events allow (each distinct one
  // once). Stops at the first check that returns false; returns how many
  // pictures were checked.
  int Replay(const std::vector<Event>& events, const std::function<bool(const Picture&, const Point&)>& check) {
    int checked = 0;
    int notes = 0;
    std::set<std::size_t> seen;
    auto cutHere = [&](const std::string& where) {
      for (const Picture& picture : PicturesNow()) {
        const std::size_t key = std::hash<std::string>()(Flatten(picture)) ^ static_cast<std::size_t>(notes);
        if (!seen.insert(key).second) continue;
        ++checked;
        if (!check(picture, Point{notes, where})) return false;
      }
      return true;
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      if (!Inside(e.path) && e.kind != Kind::Note) continue;
      const std::string where = "before event " + std::to_string(i) + " of " + std::to_string(events.size());
      switch (e.kind) {
        case Kind::Note: ++notes; break;
        case Kind::Sync:
          if (!cutHere(where)) return checked;
          SyncNode(NodeOf(e.path));
          break;
        case Kind::SyncFolder:
          if (!cutHere(where)) return checked;
          SyncNames();
          break;
        default: Apply(e); break;
      }
    }
    cutHere("at the end");
    return checked;
  }

  // Writes a picture into an empty folder. The system starts again after a
  // power cut: a commit journal's start identity is cleared, as one of a
  // start that is over.
  static void Materialize(const Picture& picture, const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, original] : picture) {
      std::string bytes = original;
      if (IsJournal(name) && bytes.size() >= xbase::kJournalStartOffset + xbase::kJournalStartBytes) {
        bytes.replace(xbase::kJournalStartOffset, xbase::kJournalStartBytes, xbase::kJournalStartBytes, '\0');
      }
      std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    }
  }

 private:
  struct Node {
    std::string cached;  // as the process sees it
    std::string device;  // as it is on the device
  };
  // A step still in the cache.
  struct Pending {
    Kind kind = Kind::Write;
    int node = -1;
    std::uint64_t offset = 0;
    std::string bytes;
    std::string name, target;  // Create: name; Rename: name -> target
  };

  static bool IsJournal(const std::string& name) {
    return name.size() > 4 && xbase::JournalPath(name) == name;
  }

  bool Inside(const std::string& path) const {
    return fs::path(path).parent_path().lexically_normal() == folder_.lexically_normal() ||
           fs::path(path).lexically_normal() == folder_.lexically_normal();
  }
  static std::string Name(const std::string& path) { return fs::path(path).filename().string(); }
  int NewNode() {
    nodes_.push_back({});
    return static_cast<int>(nodes_.size()) - 1;
  }
  int NodeOf(const std::string& path) {
    auto it = names_.find(Name(path));
    return it == names_.end() ? -1 : it->second;
  }

  static void WriteInto(std::string& content, std::uint64_t offset, const std::string& bytes) {
    if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size(), '\0');
    content.replace(offset, bytes.size(), bytes);
  }

  // Applies an event to the cached state and remembers it as pending.
  void Apply(const Event& e) {
    Pending p;
    p.kind = e.kind;
    switch (e.kind) {
      case Kind::Create: {
        int node = NodeOf(e.path);
        if (node >= 0) {
          nodes_[node].cached.clear();
          p.kind = Kind::Truncate;
          p.node = node;
          p.offset = 0;
        } else {
          node = NewNode();
          names_[Name(e.path)] = node;
          p.node = node;
          p.name = Name(e.path);
        }
        break;
      }
      case Kind::Write:
        p.node = NodeOf(e.path);
        p.offset = e.offset;
        p.bytes = e.bytes;
        WriteInto(nodes_[p.node].cached, e.offset, e.bytes);
        break;
      case Kind::Truncate:
        p.node = NodeOf(e.path);
        p.offset = e.offset;
        nodes_[p.node].cached.resize(e.offset, '\0');
        break;
      case Kind::Rename:
        p.node = NodeOf(e.path);
        p.name = Name(e.path);
        p.target = Name(e.target);
        names_.erase(p.name);
        names_[p.target] = p.node;
        break;
      case Kind::Remove:
        p.node = NodeOf(e.path);
        p.name = Name(e.path);
        if (p.node < 0) return;
        names_.erase(p.name);
        break;
      default: return;
    }
    pending_.push_back(std::move(p));
  }

  static void ApplyPending(const Pending& p, std::vector<Node>& nodes, std::map<std::string, int>& names,
                           std::optional<std::uint64_t> cutAt = std::nullopt) {
    switch (p.kind) {
      case Kind::Create: names[p.name] = p.node; break;
      case Kind::Write:
        WriteInto(nodes[p.node].device, p.offset, cutAt ? p.bytes.substr(0, *cutAt - p.offset) : p.bytes);
        break;
      case Kind::Truncate: nodes[p.node].device.resize(p.offset, '\0'); break;
      case Kind::Rename:
        names.erase(p.name);
        names[p.target] = p.node;
        break;
      case Kind::Remove: {
        // Only the name as it was: a file made under it again since stays.
        auto it = names.find(p.name);
        if (it != names.end() && it->second == p.node) names.erase(it);
        break;
      }
      default: break;
    }
  }

  void SyncNode(int node) {
    if (node < 0) return;
    std::vector<Pending> left;
    for (Pending& p : pending_) {
      const bool data = p.kind == Kind::Write || p.kind == Kind::Truncate;
      if (data && p.node == node) {
        ApplyPending(p, nodes_, deviceNames_);
      } else {
        left.push_back(std::move(p));
      }
    }
    pending_ = std::move(left);
  }

  void SyncNames() {
    std::vector<Pending> left;
    for (Pending& p : pending_) {
      if (p.kind == Kind::Create || p.kind == Kind::Rename || p.kind == Kind::Remove) {
        ApplyPending(p, nodes_, deviceNames_);
      } else {
        left.push_back(std::move(p));
      }
    }
    pending_ = std::move(left);
  }

  Picture Render(const std::vector<Node>& nodes, const std::map<std::string, int>& names) const {
    Picture picture;
    for (const auto& [name, node] : names) picture[name] = nodes[node].device;
    return picture;
  }

  // The device plus `steps` of the pending steps (indexes into pending_),
  // the last one cut at `cutAt` when given.
  Picture With(const std::vector<std::size_t>& steps, std::optional<std::uint64_t> cutAt) const {
    std::vector<Node> nodes = nodes_;
    std::map<std::string, int> names = deviceNames_;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const bool last = i + 1 == steps.size();
      ApplyPending(pending_[steps[i]], nodes, names, last ? cutAt : std::nullopt);
    }
    return Render(nodes, names);
  }

  // Sector boundaries inside a write, at most a few (first, middle, last).
  static std::vector<std::uint64_t> Boundaries(const Pending& p) {
    std::vector<std::uint64_t> all;
    if (p.kind != Kind::Write) return all;
    for (std::uint64_t b = (p.offset / kSector + 1) * kSector; b < p.offset + p.bytes.size(); b += kSector) {
      all.push_back(b);
    }
    if (all.size() <= 3) return all;
    return {all.front(), all[all.size() / 2], all.back()};
  }

  std::vector<Picture> PicturesNow() const {
    std::vector<Picture> pictures;
    const std::size_t n = pending_.size();
    std::vector<std::size_t> forward, backward;
    pictures.push_back(With({}, std::nullopt));
    for (std::size_t k = 0; k < n; ++k) {
      // Part of step k after the first k steps.
      for (std::uint64_t cut : Boundaries(pending_[k])) {
        std::vector<std::size_t> steps = forward;
        steps.push_back(k);
        pictures.push_back(With(steps, cut));
      }
      forward.push_back(k);
      pictures.push_back(With(forward, std::nullopt));
      backward.push_back(n - 1 - k);
      if (k + 1 < n) pictures.push_back(With(backward, std::nullopt));
      // Step k alone, without those before it.
      if (k > 0) pictures.push_back(With({k}, std::nullopt));
    }
    return pictures;
  }

  static std::string Flatten(const Picture& picture) {
    std::string all;
    for (const auto& [name, bytes] : picture) {
      all += name;
      all.push_back('\0');
      all += std::to_string(bytes.size());
      all.push_back('\0');
      all += bytes;
    }
    return all;
  }

  fs::path folder_;
  std::vector<Node> nodes_;
  std::map<std::string, int> names_;        // as the process sees them
  std::map<std::string, int> deviceNames_;  // as they are on the device
  std::vector<Pending> pending_;
};

}  // namespace crash_simulator
