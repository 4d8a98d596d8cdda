/*
 * Connects the game to the browser page: the service calls hooks the page sets on Module, and the
 * page answers through the exported C functions at the end. Those functions have no service object
 * to call, so answers land in one static PageAnswers, which TakeHandedIn and Keeping read later. A
 * text comes in by two calls in order: the first reserves the buffer, the second turns its bytes
 * into the handed-in text.
 */
#include "platform/services/web/WebTransferService.h"

#include <emscripten.h>

#include <string>

namespace sh {
namespace {

// What the page handed in and the browser's answer about keeping the files; filled by the
// page's calls below, read by the one service.
struct PageAnswers {
  std::string buffer;
  std::optional<std::string> handedIn;
  // Stays Unknown when persisted() says no at start, as only a yes is reported there; a request
  // through AskToKeep settles it either way.
  StorageKeeping keeping = StorageKeeping::Unknown;
};

PageAnswers& Answers() {
  static PageAnswers answers;
  return answers;
}

// clang-format off
EM_JS(void, JsInstallTransfer, (), {
  // The page's box and picker hand a code in through here (in pieces of memory the game owns).
  Module.spoolhavenHandIn = function(text) {
    // lengthBytesUTF8 leaves out the terminating zero that stringToUTF8 writes, hence the extra
    // byte: "abc" asks for 4.
    const size = lengthBytesUTF8(text) + 1;
    const at = _spoolhaven_hand_in_buffer(size);
    if (!at) return false;
    stringToUTF8(text, at, size);
    _spoolhaven_hand_in_done();
    return true;
  };
  if (navigator.storage && navigator.storage.persisted)
    navigator.storage.persisted().then(function(kept) { if (kept) _spoolhaven_storage_kept(1); });
});
EM_JS(int, JsCopyText, (const char* text), {
  if (!Module.spoolhavenCopy) return 0;
  Module.spoolhavenCopy(UTF8ToString(text));
  return 1;
});
EM_JS(int, JsOfferFile, (const char* name, const char* text), {
  if (!Module.spoolhavenDownload) return 0;
  Module.spoolhavenDownload(UTF8ToString(name), UTF8ToString(text));
  return 1;
});
EM_JS(int, JsAskForCode, (int file), {
  if (!Module.spoolhavenAskForCode) return 0;
  Module.spoolhavenAskForCode(file ? "file" : "paste");
  return 1;
});
// Where persist() exists it answers through a promise, so Keeping still returns its former value
// right after AskToKeep. A refusal and a failed request both end as MayBeCleared.
EM_JS(void, JsAskToKeep, (), {
  if (!navigator.storage || !navigator.storage.persist) {
    console.log("storage: this browser cannot be asked to keep the saves");
    return _spoolhaven_storage_kept(0);
  }
  navigator.storage.persist().then(function(granted) {
    console.log("storage: asked to keep the saves: " + (granted ? "granted" : "refused"));
    _spoolhaven_storage_kept(granted ? 1 : 0);
  }, function(e) {
    console.log("storage: asked to keep the saves: " + e);
    _spoolhaven_storage_kept(0);
  });
});
// clang-format on

class WebTransferService final : public ITransferService {
 public:
  WebTransferService() { JsInstallTransfer(); }
  bool CopyText(const std::string& text) override { return JsCopyText(text.c_str()) != 0; }
  std::optional<std::string> ClipboardText() override { return std::nullopt; }
  bool OfferFile(const std::string& name, const std::string& text) override {
    return JsOfferFile(name.c_str(), text.c_str()) != 0;
  }
  bool AskForCode(Ask what) override { return JsAskForCode(what == Ask::File ? 1 : 0) != 0; }
  std::optional<std::string> TakeHandedIn() override {
    std::optional<std::string> text = std::move(Answers().handedIn);
    Answers().handedIn.reset();
    return text;
  }
  StorageKeeping Keeping() const override { return Answers().keeping; }
  void AskToKeep() override {
    asked_ = true;
    JsAskToKeep();
  }
  bool AskedToKeep() const override { return asked_; }

 private:
  bool asked_ = false;
};

}  // namespace

std::unique_ptr<ITransferService> CreateWebTransferService() { return std::make_unique<WebTransferService>(); }

}  // namespace sh

// Called by the page's script only.
extern "C" EMSCRIPTEN_KEEPALIVE char* spoolhaven_hand_in_buffer(int size) {
  // The size counts the terminator, so the longest text is 16777215 bytes. Null makes
  // spoolhavenHandIn return false before anything is written.
  if (size <= 0 || size > (16 << 20)) return nullptr;
  std::string& buffer = sh::Answers().buffer;
  buffer.assign(static_cast<size_t>(size), '\0');
  return buffer.data();
}

// Copying from c_str() drops the terminator that the buffer's size includes. A text handed in
// before the last one was taken replaces it.
extern "C" EMSCRIPTEN_KEEPALIVE void spoolhaven_hand_in_done() {
  std::string& buffer = sh::Answers().buffer;
  sh::Answers().handedIn = std::string(buffer.c_str());
  buffer.clear();
  buffer.shrink_to_fit();
}

extern "C" EMSCRIPTEN_KEEPALIVE void spoolhaven_storage_kept(int kept) {
  sh::Answers().keeping = kept ? sh::StorageKeeping::Kept : sh::StorageKeeping::MayBeCleared;
}
