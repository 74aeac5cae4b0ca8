#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <functional>

namespace tools {

// Creates the encrypted database file at path, with the program's password, and lets fill
// write into it. The file appears complete or not at all: it is built under a temporary name
// in the same folder and renamed into place only when fill has finished; on any failure the
// temporary file is removed. Refuses a path that already exists. Raises ToolError.
void createDatabaseFile(const QString& path,
                        const std::function<void(platform::Connection&)>& fill);

} // namespace tools
