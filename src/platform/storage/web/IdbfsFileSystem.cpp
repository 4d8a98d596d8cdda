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
  const s = Module.spoolhavenSync = { dir: dir, running: false, again: false, timer: null, stored: null };
  const mount = FS.lookupPath(dir).node.mount;
  IDBFS.getLocalSet(mount, function(err, local) {
    IDBFS.getRemoteSet(mount, function(err2, remote) {
      const ready = function(err3) {
        const problem = err || err2 || err3;
        if (problem) console.error("storage: cannot read the saved files from IndexedDB: " + problem);
        else s.stored = remote;
        getWasmTableEntry(onReady)();
      };
      if (err || err2) return ready(null);
      IDBFS.reconcile(remote, local, ready);
    });
  });
});

EM_JS(void, JsLockTab, (int onLocked, int onBusy), {
  const locked = function() { getWasmTableEntry(onLocked)(); };
  if (!navigator.locks) {
    console.warn("storage: this page has no Web Locks (no secure context): two of its tabs could both play");
    return locked();
  }
  // Held until the page's game quits (ReleaseSavedFilesLock) or the tab is gone. A page left
  // for another address may be kept in the browser's back-forward cache, lock and all, so the
  // quit gives the lock up itself.
  const hold = function() {
    locked();
    return new Promise(function(release) { Module.spoolhavenReleaseLock = release; });
  };
  const name = "spoolhaven-saved-files";
  navigator.locks.request(name, { ifAvailable: true }, function(lock) {
    if (lock) return hold();
    getWasmTableEntry(onBusy)();
    return navigator.locks.request(name, hold);
  });
});

// Copies the changed files to IndexedDB in one transaction. One copy at a time (IDBFS must not
// run two at once); a request during a copy is kept and served by one more copy when it ends.
// `now` is for a page that is going away: no frame and no callback of a read of IndexedDB
// will come, so the transaction is opened at once, against what the last copy stored.
EM_JS(void, JsRequestSync, (int now), {
  const s = Module.spoolhavenSync;
  if (!s) return;
  const mount = FS.lookupPath(s.dir).node.mount;
  const copy = function(local, stored) {
    IDBFS.reconcile(local, stored, function(err) {
      s.running = false;
      if (err) console.error("storage: cannot copy the saved files to IndexedDB: " + err);
      else s.stored = { type: "remote", db: stored.db, entries: local.entries };
      if (Module.onStorageSynced) Module.onStorageSynced(err);
      if (s.again) start();
    });
  };
  const start = function() {
    s.timer = null;
    if (s.running) { s.again = true; return; }
    s.running = true;
    s.again = false;
    IDBFS.getLocalSet(mount, function(err, local) {
      if (err) { s.running = false; return console.error("storage: " + err); }
      IDBFS.getRemoteSet(mount, function(err2, stored) {
        if (err2) { s.running = false; return console.error("storage: cannot read IndexedDB: " + err2); }
        copy(local, stored);
      });
    });
  };
  if (now) {
    if (s.timer !== null) clearTimeout(s.timer);
    s.timer = null;
    if (!s.stored) return start();
    // IDBFS.reconcile's steps, with an explicit commit: a page that is being unloaded gets its
    // transaction committed at once instead of waiting for the end of a task that never comes.
    IDBFS.getLocalSet(mount, function(err, local) {
      if (err) return console.error("storage: " + err);
      const stored = s.stored;
      const changed = Object.keys(local.entries).filter(function(path) {
        const was = stored.entries[path];
        return !was || was.timestamp.getTime() !== local.entries[path].timestamp.getTime();
      }).sort();
      const gone = Object.keys(stored.entries).filter(function(path) { return !local.entries[path]; }).sort().reverse();
      if (!changed.length && !gone.length) return;
      // A copy still reading IndexedDB would store an older list of files: run one more after it.
      if (s.running) s.again = true;
      const transaction = stored.db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      const failed = function(e) { if (e) console.error("storage: " + e); };
      changed.forEach(function(path) {
        IDBFS.loadLocalEntry(path, function(e, entry) { if (e) return failed(e); IDBFS.storeRemoteEntry(store, path, entry, failed); });
      });
      gone.forEach(function(path) { IDBFS.removeRemoteEntry(store, path, failed); });
      transaction.oncomplete = function() { s.stored = { type: "remote", db: stored.db, entries: local.entries }; };
      if (transaction.commit) transaction.commit();
    });
    return;
  }
  if (s.timer === null) s.timer = setTimeout(start, 0);
});
// clang-format on

class IdbfsFileSystem final : public IFileSystem {
 public:
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  FileRead Read(const std::string& path, size_t maxBytes) override { return real_.Read(path, maxBytes); }
  FsResult OpenForWrite(const std::string& path, Handle& handle) override {
    return real_.OpenForWrite(path, handle);
  }
  FsResult OpenForOverwrite(const std::string& path, const std::string& modeOf, Handle& handle) override {
    return real_.OpenForOverwrite(path, modeOf, handle);
  }
  FsResult CreateExclusive(const std::string& path, const std::string& modeOf, Handle& handle) override {
    return real_.CreateExclusive(path, modeOf, handle);
  }
  // Two tabs of the page share one IndexedDB; the lock between them is the page's Web Lock
  // (LockDataInThisTab), so the in-memory folder needs none of its own.
  FsResult TryLock(const std::string& path, Handle& handle) override { return real_.TryLock(path, handle); }
  FsResult Write(Handle handle, const void* data, size_t size) override {
    return real_.Write(handle, data, size);
  }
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

EM_JS(void, JsReleaseLock, (), {
  if (Module.spoolhavenReleaseLock) Module.spoolhavenReleaseLock();
  Module.spoolhavenReleaseLock = null;
});

void ReleaseSavedFilesLock() { JsReleaseLock(); }

void LockSavedFilesForThisTab(void (*onLocked)(), void (*onBusy)()) {
  JsLockTab(static_cast<int>(reinterpret_cast<intptr_t>(onLocked)), static_cast<int>(reinterpret_cast<intptr_t>(onBusy)));
}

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
