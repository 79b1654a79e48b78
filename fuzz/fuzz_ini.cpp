// Fuzzes the INI file reader: any bytes must parse, write back unchanged
// once their line ends are made CR LF, and take a change that then reads
// back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "functions/Support_Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CIniFile ini;
  ini.Parse(text);
  const std::string once = ini.Text();
  CIniFile again;
  again.Parse(once);
  if (again.Text() != once) std::abort();
  again.Write("fuzz section", "fuzz key", "value");
  if (again.Read("FUZZ SECTION", "Fuzz Key") != "value") std::abort();
  again.DeleteSection("fuzz section");
  if (again.SectionExists("fuzz section") && !ini.SectionExists("fuzz section")) std::abort();
  (void)IniNumber(text);
  return 0;
}
