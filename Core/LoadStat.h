#pragma once
// The loading progress reporter. While a level loads the main loop does not
// run: loading code reports steps and work done here, and the reporter calls
// the progress callback at most once per update interval, feeding the
// keep-alive function (the watchdog) every time it is asked.
//
// One program-wide object, published by name ("LoadStat") so that a plug-in
// library reports into it; its operations are virtual so a plug-in runs the
// program's code.

#include <string>

namespace core {

class System;

class LoadStat {
public:
    using Callback = void (*)();
    using KeepAliveCallback = void (*)(System* system);

    // One step of a load.
    struct Step {
        int units = 0;
        float weight = 0.0f;
        const char* text = nullptr;
    };

    LoadStat();
    virtual ~LoadStat();
    LoadStat(const LoadStat&) = delete;
    LoadStat& operator=(const LoadStat&) = delete;

    // Sets the callback; the first one set also records the start time.
    virtual void start(Callback callback);
    virtual void setKeepAliveCallback(KeepAliveCallback keepAlive);
    // Starts a step (nothing for null or a step of 0 units).
    virtual void setProgress(const Step* step);
    // Adds work to the current step, then runs the callback when the
    // interval allows.
    virtual void addProgress(int n);
    // The current text becomes the step's text again.
    virtual void restoreText();
    // The closing callback, a pause of 100 ms, then back to the idle state
    // (no callback).
    virtual void finish();
    virtual void reset();
    virtual std::string getReport() const;

    virtual void setSuppressed(bool suppressed);
    virtual void setCurrentText(const std::string& text);

    // Counters kept by the file system and the file manager.
    virtual void countOpenedFile();
    virtual void countFileLookup();
    virtual void countNonLinearJump();

    // What the callback reads.
    bool isFinal() const { return m_final; }
    const std::string& getCurrentText() const { return m_currentText; }
    const std::string& getSavedText() const { return m_savedText; }
    int getWork() const { return m_work; }
    int getUnits() const { return m_units; }
    int getOpenedFiles() const { return m_openedFiles; }
    int getFileLookups() const { return m_fileLookups; }
    int getNonLinearJumps() const { return m_nonLinearJumps; }
    float getStartTime() const { return m_startTime; }
    float getPreviousProgress() const { return m_previousProgress; }
    float getProgress() const { return m_progress; }

    // Seconds between two callbacks (default 0.5).
    static void setUpdateInterval(double seconds);
    static double getUpdateInterval();

private:
    void runThrottledCallback();

    Callback m_callback = nullptr;
    KeepAliveCallback m_keepAlive = nullptr;
    bool m_suppressed = false;
    bool m_busy = false;
    bool m_final = false;
    std::string m_currentText;
    std::string m_savedText;
    int m_work = 0;
    int m_units = 0;
    int m_openedFiles = 0;
    int m_fileLookups = 0;
    int m_nonLinearJumps = 0;
    float m_startTime = -1.0f;
    float m_previousProgress = 0.0f;
    float m_progress = 0.0f;
};

// The program's reporter.
extern LoadStat* g_loadStat;

} // namespace core
