#pragma once

#include <memory>

#include "core/file_system.h"

namespace tavisto {

/// A probe on the real disk: each folder is opened once (the last two stay open) and each
/// path is looked up relative to it, without following a link at its end.
std::unique_ptr<PathProbe> openFolderProbe();

}  // namespace tavisto
