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

// "<what> <path>: <reason>" on stderr, the main console and the log.
void reportFileProblem(const std::string& what, const std::string& path, const std::string& reason);

// Holds the standard error lines of reports while on, and writes the held
// lines when switched off.
void holdFileProblemOutput(bool hold);

} // namespace io
