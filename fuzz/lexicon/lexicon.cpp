// A localised text table, read as a table of languages and as a key and
// text list by a fresh lexicon (the input's first byte picks the language
// column looked for), then looked up.

#include "support/FuzzSupport.h"

#include "IO/Localization/ExcelLexicon.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startFileServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startFileServices();
    fuzz::InputReader input(data, size);
    static const char* const kLanguages[] = {"English", "german", "FRENCH", "", "Key", "x"};
    const char* language = kLanguages[input.byte() % 6];
    const std::string path = fuzz::scratchFolder() + "fuzz.txt";
    fuzz::writeFile(path, input.rest(), input.restSize());

    auto* lexicon = static_cast<io::ExcelLexicon*>(io::createExcelLexicon(io::kIdExcelLexicon, nullptr));
    if (!lexicon)
        fuzz::fail("no lexicon");
    lexicon->load("fuzz.txt", language);
    lexicon->loadConversions("fuzz.txt");
    for (const char* key : {"", "HELLO", "hello", "MENU_TITLE", "a"})
        lexicon->lookup(key);
    lexicon->release();
    return 0;
}
