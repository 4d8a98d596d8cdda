/*
 * Holds the clipboard and handed-in text in memory; TakeHandedIn resets its slot because a
 * moved-from optional still counts as holding a value.
 */
#include "platform/services/TransferService.h"

namespace sh {

bool MemoryTransferService::CopyText(const std::string& text) {
  clipboard_ = text;
  return true;
}

std::optional<std::string> MemoryTransferService::ClipboardText() { return clipboard_; }

std::optional<std::string> MemoryTransferService::TakeHandedIn() {
  std::optional<std::string> text = std::move(handedIn_);
  handedIn_.reset();
  return text;
}

}  // namespace sh
