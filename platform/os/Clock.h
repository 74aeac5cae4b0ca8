#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// Today's date and the current time for the whole program; tests fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

Clock& clock();
// Replaces the clock (nullptr restores the system clock). The caller keeps ownership.
void setClock(Clock* replacement);

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }

private:
    QDateTime at_;
};

} // namespace platform
