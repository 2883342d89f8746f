// OLE automation strings: a 32-bit byte length, the UTF-16 units, then a NUL unit.
#include <cstdlib>
#include <cstring>

#include "win32.h"

extern "C" {

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  // Keeps prefix, text and terminator within 0x7FFFFFFF bytes, so the size arithmetic below cannot
  // wrap.
  if (ui > (0x7FFFFFFFu - sizeof(uint32_t)) / sizeof(OLECHAR) - 1) return nullptr;
  auto* block =
      static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + (ui + 1) * sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  // The stored length leaves out the terminator: 3 units store 6.
  const uint32_t bytes = ui * sizeof(OLECHAR);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* text = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
  if (strIn != nullptr) {
    std::memcpy(text, strIn, bytes);
  } else {
    std::memset(text, 0, bytes);
  }
  text[ui] = 0;
  // The caller's pointer lies 4 bytes into the block, so it must be released with SysFreeString,
  // which steps back over the prefix, and not with free.
  return text;
}

void WINAPI SysFreeString(BSTR bstrString) {
  if (bstrString == nullptr) return;
  std::free(reinterpret_cast<unsigned char*>(bstrString) - sizeof(uint32_t));
}

}  // extern "C"
