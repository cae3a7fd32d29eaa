#pragma once
// Reports about files the server cannot read, create or replace (its log,
// the user settings): the operator sees each one on the standard error, on
// the console and in the log, with the file's path and the reason, and is
// never left with a file skipped or overwritten without a word.
//
// While a full-screen terminal owns the standard error the lines are held
// and written once it is given back. Main thread only.

#include <string>

namespace io {

// The file as the operator finds it on disk: where the file manager writes
// it (the name itself when the file manager has no place for it).
std::string shownFilePath(const std::string& fileName);
// Why the file could not be written: the system's reason, or what stands in
// its place. Read right after the failed write.
std::string writeFailureReason(const std::string& fileName);

// "<what> <path>: <reason>" on stderr, the main console and the log.
void reportFileProblem(const std::string& what, const std::string& path, const std::string& reason);

// Holds the standard error lines of reports while on, and writes the held
// lines when switched off.
void holdFileProblemOutput(bool hold);

} // namespace io
