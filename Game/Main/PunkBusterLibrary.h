#pragma once
// The C contract between the program and the anti-cheat server library
// (libpbsv.so). The library exports
//   void pbsv_command(const char* text);        a "PB_SV_" console command
//   void pbsv_frame();                          once per server frame
//   void pbsv_register(const PbsvCallbacks*);   once after loading
//   void pbsv_packet(int kind, int playerIndex, const char* bytes, int length);
// and calls the program back through the functions it was registered with.
// Every call happens on the server's main thread.

extern "C" {

// Query ids.
enum {
    PBSV_QUERY_MAX_PLAYERS = 101, // the buffer gets the player limit
    PBSV_QUERY_PLAYER = 102,      // the buffer holds a player index; the record is filled
    PBSV_QUERY_VALUE = 103,       // the buffer holds a value's name and gets its value
};
// The packet kind of an anti-cheat datagram handed to pbsv_packet.
enum { PBSV_PACKET_DATAGRAM = 13 };
// Size of the query buffer the library passes (answers hold 254 characters).
enum { PBSV_QUERY_BUFFER_SIZE = 256 };

// What a player query fills.
struct PbsvPlayerRecord {
    char name[33];
    char address[33]; // "a.b.c.d:port", "localhost" or empty
    char info[33];    // "team=%d"
};

struct PbsvCallbacks {
    // Answers into buffer (PBSV_QUERY_BUFFER_SIZE bytes); the error text, or
    // null on success.
    const char* (*query)(int id, char* buffer, PbsvPlayerRecord* player);
    // Carries out a command of the library; always 0. For "ConCapBuf" the
    // argument is the capture buffer itself, for "ConCapBufLen" its length
    // in decimal.
    int (*command)(const char* name, const char* argument);
    void (*consolePrint)(const char* text);
    void (*sendToPlayer)(int playerIndex, const char* payload, int length);
    void (*sendDatagram)(const char* address, int port, const char* payload, int length);
};

} // extern "C"
