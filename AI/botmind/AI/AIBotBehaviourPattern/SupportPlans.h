#pragma once
// Pieces the support patterns build their plans from: combiners filled in
// one call, a one-press trigger of an input (its 64-bit mask; the no-input
// value 64 has none), the look at a target with the look inputs of the
// bot's object, the walk to a patient, and the test that keeps a running
// plan wrapped for the same target.

#include "AI/Main/InformationTypes.h"

#include <cstdint>
#include <initializer_list>

namespace ai {

class BAPParallel;
class BAPSerial;
class BAPStatement;
class Bot;
class ObjectInformation;

namespace support_plans {

// The input value that names no input.
constexpr int kNoInput = 64;

// Bit n for input n; 0 for an input outside 0 to 63.
std::uint64_t maskOf(int input);
// A parallel combiner (all: completion mode 1) of the children that exist.
BAPParallel* parallel(int tag, bool all, std::initializer_list<BAPStatement*> children);
BAPSerial* serial(int tag, std::initializer_list<BAPStatement*> children);
// Trigger(input, start: true, stop: false, mask, duration 0).
BAPStatement* press(int input, int tag, bool releaseAfterPress);
// LookAt(target, end: false, the look inputs of the bot's object).
BAPStatement* lookAt(Bot& bot, int target, int tag);
// The record's Physical bounds value; 0 without one or when not finite.
float boundsOf(const ObjectInformation* record);
// A patient is approached by its point when its Unit is missing or skips
// path finding, or it has no Mobile part, and it is a vehicle itself or its
// vehicle (for the side) is missing or has no Mobile part.
bool usesPointApproach(const ObjectInformation& patient, int side);
// The walk to the patient: to its position (point approach) or along a
// path to the object, at the bot's object's maximum speed.
BAPStatement* moveToPatient(Bot& bot, int target, bool pointApproach, int tag);
// The running plan when the bot runs it, it carries the tag and it is a
// wrapper for the target; null otherwise.
BAPStatement* keptTargetPlan(Bot& bot, int tag, int target);

} // namespace support_plans
} // namespace ai
