#include "sync/issue_copy.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "history/table_recorder.h"
#include "host/settings_collection.h"
#include "store/codebase_rowset.h"
#include "store/db_exception.h"
#include "sync/document_resolver.h"
#include "sync/rowset_batch.h"
#include "sync/rowset_keys.h"
#include "xbase/codebase/codebase.h"

namespace task_sync {
namespace {

// The issues written in one part of the copy. Each part is one write batch
// on the destination; its history entries are appended once it is
// committed, so that the entries held in memory stay few and a part's
// entries never reach the history before its issues reach the table.
constexpr std::size_t kIssuesPerPart = 1000;

using CodeBaseRowset::Rowset;
using VariantVariable::Variable;

// An exinfo text goes through a settings collection so that the destination
// gets it in the collection's own form. Text that is not XML is carried over
// as it is rather than dropped.
Variable NormalisedExtraInfo(const Variable& value) {
  const std::string text = value.GetString();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return Variable(std::string());
  host::CXMLValueCollection collection;
  if (!collection.SetXML(text)) return value;
  return Variable(collection.GetXML());
}

// The fields an issue carries across as they are, in the order the copy
// writes them (`docid`, `id`, `roll` and `exinfo` are written apart).
constexpr std::array<std::string_view, 29> kCarriedFields = {
    "kxguid",     "fileid",     "objectid",  "objecttype", "field",      "type",       "subject",
    "desc",       "resolution", "priority",  "createdby",  "createdon",  "assignedto", "modifiedon",
    "starton",    "dueon",      "reminder",  "completeon", "clearedon",  "archive",    "status",
    "percent",    "cleared",    "historycre", "historycom", "clearedby", "completeby", "kxdated",
    "kxdater"};

// The source's and the destination's handles of each carried field, looked
// up once. A character or memo field of the same type on both sides is
// copied as the engine holds it (up to a first NUL byte, as a rowset value
// ends there); any other field goes through the rowsets' values.
class CarriedFields {
 public:
  CarriedFields(Rowset& source, Rowset& destination) {
    DATA4* from = source.GetTable();
    DATA4* to = destination.GetTable();
    for (std::string_view name : kCarriedFields) {
      Field field{name, nullptr, nullptr, 0};
      if (from != nullptr && to != nullptr) {
        const std::string cname(name);
        FIELD4* a = d4field(from, cname.c_str());
        FIELD4* b = d4field(to, cname.c_str());
        if (a != nullptr && b != nullptr && f4type(a) == f4type(b) && (f4type(a) == 'C' || f4type(a) == 'M')) {
          field = {name, a, b, f4type(a)};
        }
      }
      fields_.push_back(field);
    }
  }

  // Writes the carried fields of `begin` up to `end` (names in kCarriedFields).
  void Copy(Rowset& source, Rowset& destination, std::string_view first, std::string_view last) const {
    bool on = false;
    for (const Field& field : fields_) {
      if (field.name == first) on = true;
      if (!on) continue;
      if (field.from == nullptr) {
        destination.SetValue(field.name, source.GetValue(field.name), field.name == "desc" || field.name == "resolution");
      } else {
        std::string text = field.type == 'M' ? f4memo_str(field.from) : f4str(field.from);
        if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        const int rc = field.type == 'M' ? f4memo_assign(field.to, text) : f4assign(field.to, text);
        if (rc < 0) CheckEngine(destination);
      }
      if (field.name == last) return;
    }
  }

 private:
  // Raises the engine's error as the rowset layer does.
  static void CheckEngine(Rowset& rowset) {
    CODE4* code = rowset.GetCodeBase();
    const int error = code ? code->errorCode : -1;
    const std::string text = code && !code->errorText.empty() ? code->errorText : "a field could not be written";
    if (code) error4set(code, 0);
    throw CDBException(std::string(CodeBaseRowset::kExceptionPrefix) + text, error);
  }

  struct Field {
    std::string_view name;
    FIELD4* from;
    FIELD4* to;
    char type;
  };
  std::vector<Field> fields_;
};

void WriteIssueFields(Rowset& source, Rowset& destination, const CarriedFields& carried, const std::string& documentId,
                      bool numberIsFree, bool isNew, const TaskCopyOptions& options);

// Writes the fields of the source issue into the destination's current
// record, in the order the copy defines.
void CopyIssueFields(Rowset& source, Rowset& destination, const CarriedFields& carried, const std::string& documentId,
                     bool numberIsFree, bool isNew, const TaskCopyOptions& options) {
  // Both handles stay on their records for the whole issue: the fields
  // copied as stored and the ones written through the rowsets go to the
  // same record.
  source.WithRecord([&](DATA4*) { destination.WithRecord([&](DATA4*) {
    WriteIssueFields(source, destination, carried, documentId, numberIsFree, isNew, options);
  }); });
}

void WriteIssueFields(Rowset& source, Rowset& destination, const CarriedFields& carried, const std::string& documentId,
                      bool numberIsFree, bool isNew, const TaskCopyOptions& options) {
  carried.Copy(source, destination, "kxguid", "fileid");
  destination.SetValue("docid", Variable(documentId));
  carried.Copy(source, destination, "objectid", "type");
  if (numberIsFree) {
    destination.SetValue("id", source.GetValue("id"));
  } else if (isNew) {
    destination.SetValue("id", Variable(std::string()));
  }
  carried.Copy(source, destination, "subject", "clearedon");
  if (options.setRollForward) {
    destination.SetValue("roll", Variable(options.rollForwardValue));
  } else {
    destination.SetValue("roll", source.GetValue("roll"));
  }
  carried.Copy(source, destination, "archive", "kxdater");
  destination.SetValue("exinfo", NormalisedExtraInfo(source.GetValue("exinfo")), true);
}

bool IsCleared(Rowset& rowset) { return rowset.GetValue("cleared").ToInteger() != 0; }

// The copy's destination writes, part by part: each part is one write batch
// on the issue table, committed before the part's history entries are
// appended (in a batch of the history's own).
class CopyParts {
 public:
  CopyParts(Rowset& destination, history::TableRecorder& history)
      : destination_(destination), history_(history) {}
  ~CopyParts() {
    // Left by an error: what the part holds is committed as it is (as a
    // write batch ends), then its entries, and the environment's error
    // stays as it was.
    if (!batch_) return;
    CODE4* code = destination_.GetCodeBase();
    const int error = code ? code->errorCode : 0;
    std::string text = code ? code->errorText : std::string();
    if (code) error4set(code, 0);
    try {
      End();
    } catch (const CDBException&) {
      // The part did not reach the table: its entries are not appended.
    }
    batch_.reset();
    if (code) {
      code->errorCode = error;
      code->errorText = std::move(text);
    }
  }
  CopyParts(const CopyParts&) = delete;
  CopyParts& operator=(const CopyParts&) = delete;

  // Before an issue is written (CDBException when no batch can begin).
  void Begin() {
    if (!batch_) batch_.emplace(destination_);
  }
  // After an issue was written; ends the part when it is full.
  void Written() {
    if (history_.Held() >= kIssuesPerPart) End();
  }
  // Commits the part (CDBException when it cannot), then appends its
  // entries. A history that cannot be written does not stop the copy: the
  // next append starts a new chain segment that names the break.
  void End() {
    if (!batch_) return;
    try {
      batch_->Finish();
    } catch (...) {
      batch_.reset();
      throw;
    }
    batch_.reset();
    history_.Flush("copy");
  }

 private:
  Rowset& destination_;
  history::TableRecorder& history_;
  std::optional<RowsetWriteBatch> batch_;
};

}  // namespace

GuidSet CopyIssues(CODE4* context, const std::string& source, const ClientTables& destination,
                   const TaskCopyOptions& options, history::TableRecorder& history, TaskCopyResult& result) {
  GuidSet copied;
  Rowset from(context, source + "ts.dbf", "T1");
  Rowset to(context, destination.issues, "T1");
  if (!from.IsOpen() || !to.IsOpen()) return copied;
  DocumentResolver documents(context, destination.documents, options.documentMap);
  // The destination's writes are held and committed part by part with
  // their history entries; a failed commit fails the copy (CDBException).
  CopyParts parts(to, history);
  // One read lock for the source's walk, let go between chunks of it.
  RowsetReadBatch reading(from);
  const CarriedFields carried(from, to);

  for (from.MoveFirst(); !from.IsEOF(); from.MoveNext()) {
    reading.Breathe();
    if ((!options.includeCompleted && IsCompletedStatus(FieldText(from, "status"))) ||
        (!options.includeCleared && IsCleared(from))) {
      ++result.issuesFiltered;
      continue;
    }
    const std::string guid = FieldText(from, "kxguid");
    if (guid.empty()) {
      // Without an identifier the issue can never be found again: every
      // copy would add it once more.
      result.skipped.push_back({CopySkip::Kind::Issue, FieldText(from, "id"), kNoIdentifierReason});
      continue;
    }
    const std::string number = FieldText(from, "id");
    const bool numberIsFree = KeyIsFree(to, number, "id", "T14");
    // An issue deleted from the destination (not yet packed) is not there.
    const long existing = SeekLiveValue(to, guid, "kxguid", "T1");
    const bool exists = existing >= 0;

    if (exists) {
      if (!options.overwriteExisting) {
        ++result.issuesExisting;
        continue;
      }
      if (options.onlyIfNewer && StampOf(from, "modifiedon") < StampOf(to, "modifiedon")) {
        ++result.issuesNotNewer;
        continue;
      }
      parts.Begin();
      history.Before(existing);
    } else {
      parts.Begin();
      to.AddNew();
    }

    const std::string sourceDocument = FieldText(from, "docid");
    const std::string documentId = documents.Resolve(sourceDocument);
    if (documentId.empty() && !sourceDocument.empty()) ++result.issuesDocumentCleared;
    if (!exists && !numberIsFree && !number.empty()) ++result.issuesNumberCleared;

    CopyIssueFields(from, to, carried, documentId, numberIsFree, !exists, options);
    to.Update();
    to.WithRecord([&](DATA4* written) { history.Written(written); });
    ++(exists ? result.issuesOverwritten : result.issuesAdded);
    copied.insert(guid);
    parts.Written();
  }
  parts.End();
  return copied;
}

namespace {

// Why an annotation's value cannot be stored without cutting it; empty when it fits.
std::string TooLongFor(Rowset& destination, std::string_view field, std::string_view value,
                       std::string_view what) {
  const int width = destination.GetFieldLength(field);
  if (width < 0 || value.size() <= static_cast<std::size_t>(width)) return {};
  return std::string(what) + " is " + std::to_string(value.size()) + " characters long; the destination holds " +
         std::to_string(width);
}

// Whether the filter parses on the source's annotation table; `why` receives the engine's text.
bool FilterParses(Rowset& annotations, const std::string& filter, std::string& why) {
  DATA4* table = annotations.GetTable();
  if (table == nullptr || filter.empty()) return true;
  EXPR4* parsed = expr4parse(table, filter.c_str());
  if (parsed != nullptr) {
    expr4free(parsed);
    return true;
  }
  CODE4* code = annotations.GetCodeBase();
  why = code ? code->errorText : std::string();
  if (code) error4set(code, 0);
  return false;
}

constexpr std::array<std::string_view, 21> kAnnotationFields = {
    "type",   "argument", "documentid", "kxguid",   "objecttype", "objectid",   "field",
    "before", "user",     "lastuser",   "role",     "content",    "context",    "checksum",
    "kxdate", "createdon", "andate",    "ancreadate", "kxchecksum", "conschksum", "extchksum"};

bool IsMemo(Rowset& rowset, std::string_view field) { return rowset.GetXBaseFieldType(field) == 'M'; }

}  // namespace

void CopyAnnotations(CODE4* context, const std::string& source, const ClientTables& destination,
                     const GuidSet& copied, const TaskCopyOptions& options, TaskCopyResult& result) {
  if (copied.empty() || options.annotationFilter == nullptr) return;
  Rowset to(context, destination.annotations, "T6");
  Rowset from(context, source + "an.dbf", "T2");
  if (!from.IsOpen() || !to.IsOpen()) return;

  std::string why;
  if (!FilterParses(from, *options.annotationFilter, why)) {
    result.skipped.push_back({CopySkip::Kind::Annotation, std::string(),
                              "the annotation filter is not valid (" + why + "); no annotation was copied"});
    return;
  }
  from.SetFilter(*options.annotationFilter);
  DocumentResolver documents(context, destination.documents, options.documentMap);
  RowsetWriteBatch writes(to);
  RowsetReadBatch reading(from);

  for (from.MoveFirst(); !from.IsEOF(); from.MoveNext()) {
    reading.Breathe();
    if (copied.count(FieldText(from, "argument")) == 0) continue;
    const std::string guid = FieldText(from, "kxguid");
    const std::string objectType = FieldText(from, "objecttype");
    std::string objectId = FieldText(from, "objectid");
    if (objectType == "MP" && options.objectMap) {
      auto mapped = options.objectMap->find(objectId);
      if (mapped != options.objectMap->end()) objectId = mapped->second;
    }
    const std::string documentId = documents.Resolve(FieldText(from, "documentid"));

    // A value cut to the field's width could name another record's object
    // or document, so such an annotation is left out instead.
    std::string reason = TooLongFor(to, "objecttype", objectType, "its object type");
    if (reason.empty()) reason = TooLongFor(to, "objectid", objectId, "its object id");
    if (reason.empty()) reason = TooLongFor(to, "documentid", documentId, "its document id");
    if (reason.empty()) reason = TooLongFor(to, "kxguid", guid, "its identifier");
    if (!reason.empty()) {
      result.skipped.push_back({CopySkip::Kind::Annotation, guid, "annotation not copied: " + reason});
      continue;
    }

    const bool exists = HasKxguid(to, guid, "T6");
    if (!exists) to.AddNew();
    for (std::string_view field : kAnnotationFields) {
      if (field == "documentid") {
        to.SetValue(field, Variable(documentId));
      } else if (field == "objectid") {
        to.SetValue(field, Variable(objectId));
      } else {
        to.SetValue(field, from.GetValue(field), IsMemo(from, field));
      }
    }
    to.Update();
    ++(exists ? result.annotationsOverwritten : result.annotationsAdded);
  }
  writes.Finish();
}

}  // namespace task_sync
