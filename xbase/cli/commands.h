#pragma once
// The commands of papyrel-dbf. Each writes its result to `out`, an error as
// one line on standard error, and returns the exit status (0 or 1).

#include <ostream>
#include <string>

namespace dbfcli {

int Info(const std::string& file, std::ostream& out);
int Dump(const std::string& file, const std::string& tag, const std::string& filter, const std::string& format,
         std::ostream& out);
int Check(const std::string& file, std::ostream& out);
int Reindex(const std::string& file, std::ostream& out);
int Pack(const std::string& file, std::ostream& out);
// Repairs the table (xbase/table/table_repair.h) and lists what it changed and the
// copies it kept; 1 when it cannot, or when the check still finds problems.
int Repair(const std::string& file, std::ostream& out);
int Eval(const std::string& file, const std::string& expression, long recno, std::ostream& out);

}  // namespace dbfcli
