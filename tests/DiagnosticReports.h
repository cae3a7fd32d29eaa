#pragma once
// Assertion and error reports in tests of the diagnostics build.
//
// That build compiles in the Assert and Error reports, whose default output
// stops the program. In a test program of that build they are collected
// instead, and every one must be a report the running test announced with
// expectDiagnostic; a report not announced fails the test, an announced one
// that never came fails it too. Other builds leave these reports out, and
// expectDiagnostic does nothing there.

#include "Core/DebugMessage.h"

#include <string>

namespace qvtest {

#if QV_DIAGNOSTICS
// The running test expects an Assert or Error report holding this text.
void expectDiagnostic(const std::string& text);
#else
inline void expectDiagnostic(const std::string&) {}
#endif

} // namespace qvtest
