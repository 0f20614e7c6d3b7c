// Native libraries through dlopen. Names without a directory are taken from the current
// directory (the game folder), so a script can never pick up a system library by name.
#include "platform/NativeLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/FileSystem.h"

namespace velmora::platform {

namespace {

using TextFunction = const char* (*)(const char*);
using DeleteFunction = void (*)(const char*);

struct Registry {
  std::mutex lock;
  std::map<std::string, void*> handles;
  ~Registry() { unload(); }
  void unload() {
    std::lock_guard<std::mutex> guard(lock);
    for (auto& entry : handles) {
      if (entry.second) dlclose(entry.second);
    }
    handles.clear();
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

void* libraryFor(const std::string& module, int charset) {
  Registry& libraries = registry();
  std::lock_guard<std::mutex> guard(libraries.lock);
  const auto found = libraries.handles.find(module);
  if (found != libraries.handles.end()) return found->second;
  std::string path = toNativePath(module, charset);
  if (path.find('/') == std::string::npos) path = "./" + path;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) libraries.handles[module] = handle;
  return handle;
}

template <typename Function>
Function symbol(void* library, const std::string& name) {
  void* address = dlsym(library, name.c_str());
  Function function = nullptr;
  static_assert(sizeof function == sizeof address, "function and data pointers differ in size");
  std::memcpy(&function, &address, sizeof function);
  return function;
}

}  // namespace

std::string callNativeText(const std::string& module, const std::string& method, const std::string& param,
                           int charset) {
  if (module.empty() || method.empty()) return std::string();
  void* library = libraryFor(module, charset);
  if (!library) return std::string();
  const TextFunction function = symbol<TextFunction>(library, method);
  if (!function) return std::string();
  const char* returned = function(param.c_str());
  if (!returned) return std::string();
  const DeleteFunction release = symbol<DeleteFunction>(library, "Delete");
  // Without "Delete" the text cannot be freed by its owner, so it is not used.
  if (!release) return std::string();
  std::string text = returned;
  release(returned);
  return text;
}

void unloadNativeLibraries() {
  registry().unload();
}

}  // namespace velmora::platform
