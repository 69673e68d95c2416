// The stand-in host's scripting library: its exported entry points and the
// little state they share (the open client file and the scripts' time limit).

#include "app/scripting/scripting_exports.h"

#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>

#include "app/scripting/event_log.h"
#include "app/scripting/event_object.h"
#include "app/scripting/script_runner.h"
#include "platform/date_time.h"

namespace {

constexpr std::chrono::milliseconds kDefaultTimeLimit{10000};

struct Settings {
  std::string basePath;
  std::chrono::milliseconds timeLimit = kDefaultTimeLimit;
};

// The library's state: set by the host, read by every event.
std::mutex gMutex;
Settings gSettings;

Settings CurrentSettings() {
  std::lock_guard lock(gMutex);
  return gSettings;
}

std::string NowIso8601() { return platform::Iso8601UtcFromOle(platform::OleFromUnix(std::time(nullptr))); }

std::string TextOf(const platform::Variant* value) {
  if (!value) return {};
  return value->ToText().value_or(std::string());
}

const char* OutcomeText(scripting::ScriptRun::Outcome outcome) {
  using O = scripting::ScriptRun::Outcome;
  switch (outcome) {
    case O::kRefused: return "refused";
    case O::kNotStarted: return "not started";
    case O::kFailed: return "failed";
    case O::kTimedOut: return "timed out";
    default: return "succeeded";
  }
}

// A script that did not succeed leaves a line of its own in the log.
Json::Value ScriptFailureJson(const Json::Value& event, const scripting::ScriptRun& run) {
  Json::Value json(Json::objectValue);
  json["time"] = NowIso8601();
  json["event"] = event["event"];
  json["name"] = event["name"];
  json["identifier"] = event["identifier"];
  json["number"] = event["number"];
  json["script"] = run.path;
  json["result"] = OutcomeText(run.outcome);
  if (!run.reason.empty()) json["reason"] = run.reason;
  if (run.outcome == scripting::ScriptRun::Outcome::kFailed) {
    if (run.exitStatus >= 0) json["exitStatus"] = run.exitStatus;
    if (run.signal != 0) json["signal"] = run.signal;
  }
  if (!run.output.empty()) json["output"] = run.output;
  return json;
}

}  // namespace

void ScriptingSetClientFile(const char* basePath) {
  std::lock_guard lock(gMutex);
  gSettings.basePath = basePath ? basePath : "";
}

void ScriptingSetTimeLimit(int milliseconds) {
  std::lock_guard lock(gMutex);
  gSettings.timeLimit = milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : kDefaultTimeLimit;
}

int CreateEventIssue(const events::IssueEventRecord* record, std::shared_ptr<platform::IDispatch>* object) {
  if (!object) return -1;
  object->reset();
  if (!record || record->size != events::kIssueEventRecordSize) return -1;
  try {
    *object = scripting::MakeEventObject(*record);
    return 0;
  } catch (...) {  // nothing may escape into the caller
    object->reset();
    return -1;
  }
}

int ExecuteEventScript(int code, int /*reserved1*/, const platform::Variant* identifier,
                       const platform::Variant* number, const platform::Variant* eventObject,
                       platform::Variant* result, int /*reserved2*/) {
  try {
    if (result) result->Clear();
    const std::string name = scripting::EventName(code);
    const Settings settings = CurrentSettings();
    if (name.empty() || settings.basePath.empty()) return -1;

    const Json::Value event = scripting::MakeEventJson(code, NowIso8601(), TextOf(identifier), TextOf(number),
                                                       eventObject ? *eventObject : platform::Variant());
    const std::string line = scripting::ToJsonLine(event);
    const std::string logPath = settings.basePath + "events.jsonl";
    const bool logged = scripting::AppendLogLine(logPath, line).empty();

    const std::filesystem::path scripts = std::filesystem::path(settings.basePath).parent_path() / "scripts";
    const scripting::ScriptRun run = scripting::RunEventScript(scripts, name, line + "\n", settings.timeLimit);
    if (run.outcome != scripting::ScriptRun::Outcome::kMissing &&
        run.outcome != scripting::ScriptRun::Outcome::kSucceeded) {
      scripting::AppendLogLine(logPath, scripting::ToJsonLine(ScriptFailureJson(event, run)));
    }
    if (result && run.outcome == scripting::ScriptRun::Outcome::kSucceeded) *result = platform::Variant::I4(0);
    return logged ? 0 : -1;
  } catch (...) {  // nothing may escape into the caller
    return -1;
  }
}
