#pragma once

#include <QIcon>

namespace mervo {

// The program's icon (a cassette in the skin's amber on slate), for the windows, the tray
// and the about box.
QIcon ProgramIcon();

}  // namespace mervo
