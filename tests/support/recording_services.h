#pragma once
// Host services for tests: every call is recorded, and message boxes answer
// from a script (a queue of answers; when it is empty, the default button).
// Install with ScopedRecordingServices or host::ScopedHostServices.

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include <json/value.h>

#include "host/host_services.h"

namespace testing_support {

struct RecordedCall {
  enum class Kind { MessageBox, Balloon, Analytics, Shell, Help };
  Kind kind;
  std::string text;     // message or balloon text; event name; shell target; help topic title
  std::string caption;  // message box or balloon caption; shell operation
  unsigned flags = 0;   // message box type; balloon icon
  int controlId = 0;    // balloon control; help topic id
  int answer = 0;       // what a message box answered
  Json::Value payload;  // analytics payload
};

class RecordingServices : public host::HostServices {
 public:
  std::vector<RecordedCall> calls;
  std::deque<int> answers;   // next message box answers, first first
  bool shellSucceeds = true;  // what ShellExecute reports

  // Queues answers for the next message boxes.
  RecordingServices& Answer(std::initializer_list<int> next) {
    answers.insert(answers.end(), next);
    return *this;
  }
  // The recorded calls of one kind, in order.
  std::vector<RecordedCall> Of(RecordedCall::Kind kind) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& call : calls) {
      if (call.kind == kind) out.push_back(call);
    }
    return out;
  }
  std::vector<RecordedCall> MessageBoxes() const { return Of(RecordedCall::Kind::MessageBox); }
  std::vector<RecordedCall> Balloons() const { return Of(RecordedCall::Kind::Balloon); }
  std::vector<RecordedCall> AnalyticsEvents() const { return Of(RecordedCall::Kind::Analytics); }
  std::vector<RecordedCall> ShellCalls() const { return Of(RecordedCall::Kind::Shell); }
  std::vector<RecordedCall> HelpShown() const { return Of(RecordedCall::Kind::Help); }

  int MessageBox(const std::string& text, unsigned type, const std::string& caption) override {
    int answer = host::DefaultAnswer(type);
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    calls.push_back({RecordedCall::Kind::MessageBox, text, caption, type, 0, answer, {}});
    return answer;
  }
  void Balloon(const std::string& caption, const std::string& text, int controlId, unsigned icon) override {
    calls.push_back({RecordedCall::Kind::Balloon, text, caption, icon, controlId, 0, {}});
  }
  void AnalyticsEvent(const std::string& name, const Json::Value& payload) override {
    calls.push_back({RecordedCall::Kind::Analytics, name, {}, 0, 0, 0, payload});
  }
  bool ShellExecute(const std::string& operation, const std::string& target) override {
    calls.push_back({RecordedCall::Kind::Shell, target, operation, 0, 0, 0, {}});
    return shellSucceeds;
  }
  void ShowHelp(const host::HelpTopic& topic) override {
    calls.push_back({RecordedCall::Kind::Help, topic.title, {}, 0, topic.id, 0, {}});
  }
};

// A RecordingServices installed for the life of the object.
class ScopedRecordingServices : public RecordingServices {
 public:
  ScopedRecordingServices() : installed_(*this) {}

 private:
  host::ScopedHostServices installed_;
};

}  // namespace testing_support
