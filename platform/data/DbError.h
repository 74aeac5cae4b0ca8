#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// An error raised by the data-access layer; carries the engine's (or the layer's) message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The database is held by another program (a save in progress) beyond the connection's
// timeout; nothing is wrong with the file or the password.
class BusyError : public DbError {
public:
    using DbError::DbError;
};

// A statement outside the accepted dialect; the message names the construct.
class DialectError : public DbError {
public:
    using DbError::DbError;
};

} // namespace platform
