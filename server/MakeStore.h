#pragma once

#include "server/ServerOptions.h"
#include "server/Store.h"

#include <memory>

namespace mervo {

// The store the options choose, not yet opened.
std::unique_ptr<Store> MakeStore(const ServerOptions& options);

}  // namespace mervo
