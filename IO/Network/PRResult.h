#pragma once
// The result codes of the network layer. Refusal and disconnect reasons
// travel in the same 32-bit field on the wire.

#include <cstdint>

namespace net {

enum PRResult : std::int32_t {
    PROk = 0,
    PRNewConnection = 1,
    PRServerIsFull = 2,
    PRConnectFailed = 4,
    PRInvalidParam = 5,
    PRSocketFailed = 6,
    PRAllocFailed = 7,
    PRNoPacket = 8,
    PRFailed = 9,
    PRTimeOut = 10,
    PRIgnored = 11,
    PRSystem = 12,
    PRDisconnect = 13,
    PRRecvBufferOverflow = 14,
    PRSendBufferOverflow = 15,
    PRPacketTooBig = 16,
    PRInvalidPassword = 17,
    PRConnecting = 18,
    PRBanned = 22,
    PRVersionTooOld = 23,
    PRVersionTooNew = 24,
    PRInvalidReservedPassword = 30,
    PRAntiCheatRequired = 31,
    PRWrongMod = 36,
};

// The code's name, "Unknown" for any value without one (the reasons 22, 23,
// 24, 31 and 36 included).
const char* printPRResult(std::int32_t result);

} // namespace net
