#pragma once
// The text names of the game event numbers that the script-event and radio
// template components store (the events scripts handle). 61 stands for no
// event.

#include <iosfwd>
#include <string>

namespace game {

constexpr int kNoGameEvent = 61;

// The number whose name equals the word exactly (case included); any other
// word gives kNoGameEvent.
int gameEventFromName(const std::string& word);
// The name of a number that has one; an unnamed number as its decimal.
std::string gameEventName(int number);

// Reads one word (up to white space) and converts it as gameEventFromName.
int parseGameEvent(std::istream& stream);
void printGameEvent(std::ostream& stream, int number);

} // namespace game
