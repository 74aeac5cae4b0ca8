#include "TestSupport.h"

namespace testsupport {

TempFolder::TempFolder() { dir_.setAutoRemove(true); }

QString TempFolder::path(const QString& name) const { return dir_.filePath(name); }

} // namespace testsupport
