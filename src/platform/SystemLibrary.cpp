// System libraries through dlopen. Handles are never closed: code and data of the
// library stay referenced by the state that loaded them until the program ends.
#include "platform/SystemLibrary.h"

#include <dlfcn.h>

namespace velmora::platform {

void* systemLibrarySymbol(const char* library, const char* symbol, std::string& error) {
  // RTLD_GLOBAL is not needed: the library resolves its own imports from the program.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* message = dlerror();
    error = message != nullptr ? message : library;
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle, symbol);
  if (address == nullptr) {
    const char* message = dlerror();
    error = message != nullptr ? message : symbol;
  }
  return address;
}

}  // namespace velmora::platform
