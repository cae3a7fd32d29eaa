#pragma once
// The game logic's voice-message tables as the console commands fill them
// and the radio looks its messages up.
// The message manager registers itself here when it is made with the game
// logic and withdraws when it goes; while none is registered the
// "messages." commands are inactive.

#include <string>

namespace game {

class IMessageManager {
public:
    // Each volume clamped to 0.0 .. 1.0.
    virtual void setVolumes(float first, float second) = 0;
    // The new message's id, or -1 when the table is full.
    virtual int addMessage(const std::string& name) = 0;
    // A variant of the last message added for the voice: positionalFile ""
    // and flags 1 when the script gave three arguments, flags 1 when it gave
    // four. The variant index, or -1 when refused.
    virtual int addRadioVoice(const std::string& voice, const std::string& radioFile, const std::string& text,
                              const std::string& positionalFile, int flags) = 0;
    virtual void addEmoteTrigger(const std::string& name) = 0;
    virtual int addRadioFilter(const std::string& name, const std::string& filter) = 0;
    virtual int addHelpMessage(const std::string& name, const std::string& sound) = 0;
    // The ids of a message, a voice and a radio filter by name: -1 for an
    // unknown name, -2 for an empty filter name; false when a name asked
    // for (not empty) is unknown.
    virtual bool lookup(const std::string& message, const std::string& voice, const std::string& filter,
                        int& messageId, int& voiceId, int& filterId) = 0;

protected:
    ~IMessageManager() = default;
};

// The registered message manager, or null.
IMessageManager* getMessageManager();
void setMessageManager(IMessageManager* manager);

} // namespace game
