#pragma once
// String helpers used across the engine: printf-style formatting, comparisons
// that ignore letter case, case mapping, path pieces and conversions between
// narrow (Latin-1 bytes), 16-bit wide and UTF-8 text.

#include <cstddef>
#include <string>

namespace core {

// Longest text formatString returns; a longer result is replaced by
// kFormatStringTooLong.
constexpr std::size_t kFormatStringMax = 4095;
extern const char* const kFormatStringTooLong;

// printf-style formatting ("C" locale). Each thread formats into its own
// buffer, so concurrent callers never see each other's text.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Case-insensitive comparisons (A-Z folded to a-z, bytes compared unsigned):
// negative, 0 or positive.
int compareNoCase(const char* a, const char* b);
int compareNoCase(const std::string& a, const std::string& b);
// At most n characters; 0 when n is 0.
int compareNoCaseN(const char* a, const char* b, std::size_t n);
int compareNoCaseN(const std::string& a, const std::string& b, std::size_t n);
bool equalsNoCase(const std::string& a, const std::string& b);
// True when n is 0 or the first n characters are equal ignoring case.
bool equalsNoCaseN(const std::string& a, const std::string& b, std::size_t n);
// Position of searched inside text, both lower-cased; -1 when absent.
int findNoCase(const std::string& text, const std::string& searched);

// One shared empty string for callers that need an empty default.
const std::string& emptyString();

// Case mapping: a-z and the five Latin-1 letters å ä ö ü é (and back).
void toUpperInPlace(std::string& s);
void toLowerInPlace(std::string& s);
std::string toUpper(const std::string& s);
std::string toLower(const std::string& s);

// Paths. Both '/' and '\' separate.
std::string getFileExtension(const std::string& path);
std::u16string getFileExtensionW(const std::u16string& path);
std::string getFileName(const std::string& path);
std::string getFileNameWithoutExtension(const std::string& path);
// The path up to its last separator, followed by separator; empty when the
// path has no separator.
std::string getDirectory(const std::string& path, char separator);
std::u16string getDirectoryW(const std::u16string& path, char16_t separator);
void replaceSlashes(std::string& path, char separator);
void replaceSlashes(std::u16string& path, char16_t separator);
std::string withSlashesReplaced(const std::string& path, char separator);
void appendSeparator(std::string& path, char separator);
std::string appendSeparatorCopy(const std::string& path, char separator);
void collapseDoubleSlashes(std::string& path);
// Collapses "//", drops one leading '/' and folds "x/../" (forward slashes).
void normalizePath(std::string& path);
// True when the path contains ":\" or ":/".
bool isAbsolutePath(const std::string& path);
// Replaces every occurrence left to right, never rescanning inserted text.
// searched must not be empty.
std::string& replaceAll(std::string& text, const std::string& searched, const std::string& replacement);

// Encodings.
// Each character 0-255 becomes that byte; any character above 255 makes the
// whole result "no_conversion_exists".
std::string toNarrow(const std::u16string& wide);
std::u16string toWide(const std::string& narrow);
// Invalid input (an unpaired surrogate, a malformed UTF-8 sequence) becomes
// U+FFFD.
std::string utf8FromWide(const std::u16string& wide);
std::u16string wideFromUtf8(const std::string& utf8);

} // namespace core
