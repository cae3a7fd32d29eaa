#pragma once
// Two fixed response curves on [0, 1], each a table of 101 samples at
// x = 0, 0.01, ..., 1. The first turns a ratio into a fast-rising,
// saturating score; the third is an S-shaped curve, symmetric about
// (0.5, 0.5), that the information records use for the certainty of old
// sightings. The tables are built once (building again while they exist does
// nothing) and kept for the life of the library; a lookup interpolates
// linearly between two samples. Before the tables are built every sample
// reads as 0.

namespace ai {

class PredefinedCurves {
public:
    static constexpr int kSampleCount = 101;

    static void buildFirst();
    static void buildThird();

    // 1 above 1, 0 below 0 and for a value that is not a number.
    static float sampleFirst(float x);
    // 0 for a value that is not finite or below 0, 1 from 1 on.
    static float sampleThird(float x);

    // The samples themselves; null before the table is built.
    static const float* first();
    static const float* third();
};

} // namespace ai
