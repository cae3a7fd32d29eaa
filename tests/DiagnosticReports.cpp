/*
 * Turns Assert and Error reports into test results. A listener installs the collecting output
 * before each test and afterwards compares what came in with the texts the test announced; a text
 * matches when it occurs anywhere in a report. Both lists are guarded by one lock, since a report
 * can come from a thread the test started.
 */
#include "DiagnosticReports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace qvtest {

namespace {

std::mutex g_lock;
std::vector<std::string> g_expected;
std::vector<std::string> g_reports;

// Builds one line such as "<level>: module/file(12): (x > 0) text"; the part in parentheses is
// left out when there is no expression.
void collect(int level, const std::string& module, const std::string& fileName, int line,
             const std::string& expression, const std::string& text, const std::string&, void*)
{
    const std::string report = std::string(core::debugLevelName(level)) + ": " + module + "/" + fileName + "(" +
                               std::to_string(line) + "): " + (expression.empty() ? "" : "(" + expression + ") ") +
                               text;
    // Printed at once, so the line is seen even if the test never reaches its end.
    std::fprintf(stderr, "%s\n", report.c_str());
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.push_back(report);
}

// Installs the collecting output for the Assert and Error levels before
// each test and checks what was reported after it.
class DiagnosticListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        {
            // Released before the output is installed, so the lock covers only the emptying of the
            // lists.
            std::lock_guard<std::mutex> guard(g_lock);
            g_expected.clear();
            g_reports.clear();
        }
        for (int level : {core::DLAssert, core::DLError})
            core::setDebugCallback(level, collect, nullptr);
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Collecting ends before the check.
        for (int level : {core::DLAssert, core::DLError})
            core::setDebugCallback(level, nullptr, nullptr);
        std::lock_guard<std::mutex> guard(g_lock);
        std::vector<bool> seen(g_expected.size(), false);
        for (const std::string& report : g_reports) {
            bool announced = false;
            for (std::size_t i = 0; i < g_expected.size(); ++i) {
                // The search goes on after a match: one report may answer several announced texts,
                // and several reports may answer the same one.
                if (report.find(g_expected[i]) != std::string::npos) {
                    seen[i] = true;
                    announced = true;
                }
            }
            if (!announced)
                ADD_FAILURE() << "unexpected report: " << report;
        }
        for (std::size_t i = 0; i < g_expected.size(); ++i)
            if (!seen[i])
                ADD_FAILURE() << "expected report missing: " << g_expected[i];
    }
};

// Test programs only: the listener joins before main runs the tests.
const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DiagnosticListener);
    // The value only gives the initialiser something to store. Append has passed the listener to
    // GoogleTest, which deletes it.
    return true;
}();

} // namespace

// May be called before or after the report comes, as the comparison waits for the end of the test.
void expectDiagnostic(const std::string& text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_expected.push_back(text);
}

} // namespace qvtest
