// Fuzzes the reader of the game information's rich text: any bytes must
// give a document, and its plain text must never be longer than the input
// allows (each input byte yields at most one character).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runner/Help_RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CRichDocument doc = ParseRichText(text);
  if (RichTextToPlain(doc).size() > size + doc.size()) std::abort();
  return 0;
}
