#pragma once
// The browser's data folder: Emscripten's IDBFS, a file system in memory that is copied to
// IndexedDB on request. Files are written exactly as on a disk (AtomicWriteFile: temporary
// file, rename), and every finished change asks for a copy, which runs after the current
// frame, when no write is half done. IDBFS copies all changed files in one IndexedDB
// transaction, which lands whole or not at all: a reload or a closed tab at any moment
// finds the previous copy or the new one, so the old record or the new one, never a torn one.
#include <string>

#include "platform/storage/FileSystem.h"

namespace sh {

// Holds the page's Web Lock on the saved files for as long as the tab lives, so that two tabs
// of the page never play on one IndexedDB (the last to copy would win, and each could pay a
// reward). `onLocked` runs once the lock is held: at once when no other tab holds it; else
// `onBusy` runs first and the tab waits until the other is closed. A browser without Web Locks
// (a page over plain HTTP to a network address is no secure context) plays unlocked.
void LockSavedFilesForThisTab(void (*onLocked)(), void (*onBusy)());
// Gives the lock up: the game has quit and its files are on their way to IndexedDB (the copy's
// transaction is open already, so another tab's reads come after it).
void ReleaseSavedFilesLock();

// Mounts IDBFS at `mountPoint` and fills it from IndexedDB; `onReady` runs (from the
// browser's event loop) once the stored files are in place. Call before the game starts.
void MountIndexedDbFolder(const std::string& mountPoint, void (*onReady)());

// Copies the folder to IndexedDB soon (after the current frame); requests while a copy runs
// are gathered into one more copy after it.
void RequestIndexedDbSync();

// Copies now, in a transaction committed at once: for a page that goes to the background or is
// being closed, which may run no further frame (nor a later step of a copy).
void FlushIndexedDbNow();

// The real file system, asking for a copy after each change that completes a file: a rename
// (the end of an atomic write), a removal, or a closed file (a copy kept aside).
IFileSystem& IndexedDbFileSystem();

}  // namespace sh
