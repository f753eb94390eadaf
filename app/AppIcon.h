// The application icon, drawn in code so that it needs no image files: a
// network plug over a screen in the tool's colours.
#pragma once

#include <QIcon>

namespace qamo {

QIcon MakeAppIcon();

}  // namespace qamo
