#pragma once
// One running demo: a recording being written or a demo being played, with
// its optional camera track.
//
// The demo file is one zlib stream. Uncompressed it holds the header
// (version, creation time, server name, map name, game mode) and then
// blocks of (tick, size, payload): tick -1 delivers at once, tick -2 marks
// a marker record whose size field is its value. Integers are 32-bit
// little-endian; a text is its 32-bit length and its bytes.

#include "Game/Demo/DemoSettings.h"
#include "IO/Input/InputFrame.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace net {
class BitStream;
class CompressedStream;
} // namespace net

namespace game {

class DemoCamera;
class IDemoCameraScene;
class IDemoRecordingSource;

struct DemoHeader {
    std::int32_t m_version = 0;
    std::int32_t m_creationTime = 0;
    std::string m_serverName;
    std::string m_mapName;
    std::string m_gameMode;
};

class Demo {
public:
    static constexpr std::int32_t kVersion = 25;
    static constexpr std::int32_t kTickAtOnce = -1;
    static constexpr std::int32_t kTickMarker = -2;
    // The largest packet payload a block may carry.
    static constexpr std::int32_t kBufferCapacity = 0x40000;
    // The longest text of a header this program reads.
    static constexpr std::int32_t kMaxHeaderText = 0x10000;

    // Copies the settings and opens the demo in their mode. A recording
    // takes its header from the source; a camera, when the mode has one,
    // sees the world through the scene (either may be null).
    Demo(const DemoSettings& settings, IDemoRecordingSource* source, IDemoCameraScene* scene);
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // The demo opened as its mode asks.
    bool isOk() const { return m_ok; }

    // Appends a block for the packet's bits (ignored when it has none).
    void writePacket(int tick, const net::BitStream& packet);
    // Appends the marker record (-2, value).
    void writeMarker(int value);
    // Appends the end record (tick, 0).
    void writeEnd(int tick);

    // The next packet to hand to the game at tick currentTick: true with the
    // packet in out (empty while the next block lies in the future), false
    // at the end of the demo or after a bad block. A block far ahead of the
    // tick (or the first timed block) sets the simulation tick.
    bool readPacket(int currentTick, net::BitStream& out);

    bool isRecording() const;
    bool isPlaying() const;
    bool isRenderSound() const { return m_settings.m_demoMode == DMRenderSound; }
    bool isRendering() const { return m_renderState == 3; }
    // Render state 2 (the initial state has been played) becomes 3: true
    // once, when rendering should start.
    bool takeRenderStart();
    // A camera plays a camera file and has reached its end.
    bool isCameraFinished() const;
    bool isSynced() const { return m_synced; }
    bool hasEnded() const { return m_ended; }

    void recordCameraFrames(int count);
    // Applies every queued control frame to the camera, oldest first.
    void processCameraInput(float step);
    // Queues a control frame for the camera while the demo plays.
    void queueCameraInput(const io::PlayerInputFrame& frame);

    // Releases both streams (finishing the files) and frees the camera,
    // the buffer and the header. True when every write and the finishing of
    // the compressed data succeeded.
    bool close();
    // Closes both files (finishing them) but keeps the camera object.
    void closeStreams();

    const DemoSettings& getSettings() const { return m_settings; }
    DemoSettings& getSettings() { return m_settings; }
    const DemoHeader* getHeader() const { return m_header.get(); }
    DemoCamera* getCamera() { return m_camera.get(); }
    bool isCameraRecording() const { return m_cameraRecording; }
    bool isCameraPlaying() const { return m_cameraPlaying; }

private:
    bool openForWriting(IDemoRecordingSource* source);
    bool openForReading();
    bool openCameraForWriting();
    bool openCameraForReading();
    void runScript(const char* file);
    void writeBytes(const void* data, std::uint32_t size);
    void writeRecord(std::int32_t tick, std::int32_t size, const std::uint8_t* payload);
    bool readHeaderText(std::string& text);
    bool readBlockHeader();
    void endPlayback(const std::string& reason);
    void closeDemoStream();
    void closeCameraStream();

    bool m_ok = false;
    DemoSettings m_settings;
    net::CompressedStream* m_demoStream = nullptr;
    net::CompressedStream* m_cameraStream = nullptr;
    bool m_recording = false;
    bool m_cameraRecording = false;
    bool m_cameraPlaying = false;
    std::unique_ptr<DemoHeader> m_header;
    bool m_synced = false;
    bool m_blockPending = false;
    std::int32_t m_blockTick = 0;
    std::int32_t m_blockSize = 0;
    std::int32_t m_bufferCapacity = kBufferCapacity;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::unique_ptr<DemoCamera> m_camera;
    bool m_ended = false;
    std::deque<io::PlayerInputFrame> m_cameraInput;
    int m_renderState = 0;

    bool m_writeFailed = false;
    std::vector<std::uint8_t> m_record; // the block being written
};

} // namespace game
