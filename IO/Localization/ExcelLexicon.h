#pragma once
// The localised text table: text keys mapped to 16-bit display texts in one
// language, read from tab-separated UTF-16LE tables exported from a
// spreadsheet (first row: the language names) or from key and text lists.

#include "Core/IRefCounted.h"

#include <memory>
#include <string>

namespace core {
class HashTable;
}

namespace io {

constexpr int kIdExcelLexicon = 850002;
constexpr int kClassIdExcelLexicon = 850003;
constexpr const char* kClassExcelLexicon = "vosk.zum.ExcelLexicon";

class ExcelLexicon : public core::IRefCounted {
public:
    static constexpr unsigned kBucketCount = 4711;

    ExcelLexicon();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Adds the pairs of a key and text list (UTF-16LE with byte-order mark).
    virtual bool loadConversions(const std::string& path);
    // Adds the column of the language (matched without regard to case).
    virtual bool load(const std::string& path, const std::string& language);
    // The text of the key (keys ignore case); the key itself when none.
    virtual std::u16string lookup(const std::string& key);

protected:
    ~ExcelLexicon() override;

private:
    // False when the key is present already.
    bool add(const std::string& upperKey, const std::u16string& text);

    int m_refCount = 1;
    std::unique_ptr<core::HashTable> m_entries;
};

void* createExcelLexicon(int interfaceId, core::IRefCounted* outer);

// The named singleton "Lexicon" (null until it is created).
extern ExcelLexicon* g_lexicon;

} // namespace io
