#pragma once

#include <QString>
#include <stdexcept>

namespace tools {

// A failure of the database tool, carrying the sentence the user is shown.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Arguments the tool does not understand; the usage text is shown after the sentence.
class UsageError : public ToolError {
public:
    using ToolError::ToolError;
};

} // namespace tools
