#pragma once

#include "platform/data/Database.h"
#include "platform/data/Engine.h"

#include <memory>

// Private to the data layer: what a connection holds, shared with the query code.
namespace platform {

struct Connection::Impl {
    QString connectionString;
    int timeoutSeconds = 3;
    std::unique_ptr<Engine> engine; // null while closed

    // The open engine; raises DbError when the connection is closed.
    Engine& open() const;
};

} // namespace platform
