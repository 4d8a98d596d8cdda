#include "platform/storage/web/IdbfsFileSystem.h"

#include <emscripten.h>

#include <cstdint>

namespace sh {
namespace {

// clang-format off
// `onReady` is a function pointer: an index into the table of the module's functions.
EM_JS(void, JsMount, (const char* mountPoint, int onReady), {
  const dir = UTF8ToString(mountPoint);
  try { FS.mkdirTree(dir); } catch (e) {}
  FS.mount(IDBFS, {}, dir);
  FS.syncfs(true, function(err) {
    if (err) console.error("storage: cannot read the saved files from IndexedDB: " + err);
    getWasmTableEntry(onReady)();
  });
});

// One copy at a time (IDBFS must not run two at once); a request during a copy is kept
// and served by one more copy when it ends.
EM_JS(void, JsRequestSync, (int now), {
  const s = Module.spoolhavenSync || (Module.spoolhavenSync = { running: false, again: false, timer: null });
  const start = function() {
    s.timer = null;
    if (s.running) { s.again = true; return; }
    s.running = true;
    s.again = false;
    FS.syncfs(false, function(err) {
      s.running = false;
      if (err) console.error("storage: cannot copy the saved files to IndexedDB: " + err);
      if (Module.onStorageSynced) Module.onStorageSynced(err);
      if (s.again) start();
    });
  };
  if (now) { if (s.timer !== null) clearTimeout(s.timer); start(); return; }
  if (s.timer === null) s.timer = setTimeout(start, 0);
});
// clang-format on

class IdbfsFileSystem final : public IFileSystem {
 public:
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  std::optional<std::string> ReadFile(const std::string& path, std::string& error, size_t maxBytes) override {
    return real_.ReadFile(path, error, maxBytes);
  }
  FsResult OpenForWrite(const std::string& path, Handle& handle) override { return real_.OpenForWrite(path, handle); }
  FsResult Write(Handle handle, const void* data, size_t size) override { return real_.Write(handle, data, size); }
  FsResult Sync(Handle handle) override { return real_.Sync(handle); }
  FsResult Close(Handle handle) override { return Changed(real_.Close(handle)); }
  FsResult Rename(const std::string& from, const std::string& to) override {
    return Changed(real_.Rename(from, to));
  }
  FsResult Remove(const std::string& path) override { return Changed(real_.Remove(path)); }
  FsResult SyncDirectory(const std::string& dir) override { return real_.SyncDirectory(dir); }
  FsResult CreateDirectories(const std::string& dir) override { return real_.CreateDirectories(dir); }
  std::vector<std::string> List(const std::string& dir) override { return real_.List(dir); }

 private:
  static FsResult Changed(FsResult result) {
    if (result) RequestIndexedDbSync();
    return result;
  }
  IFileSystem& real_ = RealFileSystem();
};

}  // namespace

void MountIndexedDbFolder(const std::string& mountPoint, void (*onReady)()) {
  JsMount(mountPoint.c_str(), static_cast<int>(reinterpret_cast<intptr_t>(onReady)));
}

void RequestIndexedDbSync() { JsRequestSync(0); }

void FlushIndexedDbNow() { JsRequestSync(1); }

IFileSystem& IndexedDbFileSystem() {
  static IdbfsFileSystem fs;
  return fs;
}

}  // namespace sh
