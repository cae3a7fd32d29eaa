/*
 * Gives the text for a result code. It takes a plain 32-bit integer, so a value read from the wire
 * needs no check first: 3, which has no enumerator, gives "Unknown". The texts are string
 * literals, so a caller may keep the pointer and must not free it.
 */
#include "IO/Network/PRResult.h"

namespace net {

const char* printPRResult(std::int32_t result)
{
    switch (result) {
    case PROk: return "PROk";
    case PRNewConnection: return "PRNewConnection";
    case PRServerIsFull: return "PRServerIsFull";
    case PRConnectFailed: return "PRConnectFailed";
    case PRInvalidParam: return "PRInvalidParam";
    case PRSocketFailed: return "PRSocketFailed";
    case PRAllocFailed: return "PRAllocFailed";
    case PRNoPacket: return "PRNoPacket";
    case PRFailed: return "PRFailed";
    case PRTimeOut: return "PRTimeOut";
    case PRIgnored: return "PRIgnored";
    case PRSystem: return "PRSystem";
    case PRDisconnect: return "PRDisconnect";
    case PRRecvBufferOverflow: return "PRRecvBufferOverflow";
    case PRSendBufferOverflow: return "PRSendBufferOverflow";
    case PRPacketTooBig: return "PRPacketTooBig";
    case PRInvalidPassword: return "PRInvalidPassword";
    case PRConnecting: return "PRConnecting";
    case PRInvalidReservedPassword: return "PRInvalidReservedPassword";
    default: return "Unknown";
    }
}

} // namespace net
