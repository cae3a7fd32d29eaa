#pragma once
// The game server as the automatic demo recorder sees it: the source of the
// recorded packets, the round state, the two settings of the recorder, and
// the notice that tells clients where a finished demo can be downloaded.

#include "Game/Demo/DemoHost.h"

#include <string>

namespace game {

class IAutoRecorderHost : public IDemoRecordingSource {
public:
    // The round state of the server's game logic: 3 while a round runs.
    virtual int getRoundState() = 0;
    virtual bool getAutoRecord() = 0;          // sv.autoRecord
    virtual std::string getAutoDemoHook() = 0; // sv.autoDemoHook
    // Tells every connected client where the demo file can be downloaded
    // (sv.demoDownloadURL with the file name, see demoDownloadAddress) and
    // on which map it was recorded.
    virtual void announceDemo(const std::string& fileName, const std::string& mapName) = 0;
};

// The download address of a demo: the first "{file}" of url replaced by the
// file name, or the file name appended when url has none.
std::string demoDownloadAddress(const std::string& url, const std::string& fileName);

} // namespace game
