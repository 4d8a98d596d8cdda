#pragma once
// The browser page's side of taking a game along (web/page/saves.js): the clipboard through
// the page, a download, the page's paste box and file picker, and the browser's persistent
// storage, which the page asks for once there is progress.
#include <memory>

#include "platform/services/TransferService.h"

namespace sh {

std::unique_ptr<ITransferService> CreateWebTransferService();

}  // namespace sh
