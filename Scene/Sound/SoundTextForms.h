#pragma once
// The text forms of a sound template's values: the file-name list (names
// joined by ",") and the envelope text (four floats, a 0/1 flag, a point
// count and that many points of three floats, every value followed by one
// separator character, "/" when written).

#include <string>
#include <vector>

namespace sound {

// The names of a file-name list: each "," ends one name; the text after the
// last "," is the last name unless the "," ends the text. An empty text is
// one empty name.
std::vector<std::string> splitSoundFileNames(const std::string& text);
// The names joined, with a "," after every entry but the last (null entries
// write nothing but keep their ",").
std::string joinSoundFileNames(const char* const* names, int count);

struct SoundEnvelope {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    bool flag = false;
    // Three floats per point.
    std::vector<float> points;
    unsigned pointCount() const { return static_cast<unsigned>(points.size() / 3); }
};

enum class EnvelopeRead {
    // The envelope to apply (a text without points is applied as far as it
    // was read; the values not read are 0 and false).
    Applied,
    // A text with points that ends before its last point's separator: the
    // previous envelope stays.
    Incomplete,
    // A value that is no finite number: the previous envelope stays.
    NotFinite,
};

// Reads points one by one up to the count the text declares; the count
// never sizes anything.
EnvelopeRead readSoundEnvelope(const std::string& text, SoundEnvelope& out);
// The written form; points holds 3 × count floats.
std::string writeSoundEnvelope(float a, float b, float c, float d, bool flag, unsigned count, const float* points);

} // namespace sound
