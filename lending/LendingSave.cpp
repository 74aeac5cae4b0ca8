/*
 * Runs a form's two writes under one transaction and defers the form's ending until the commit has
 * gone through, with running_ and held_ shared between run and hold.
 */
#include "LendingSave.h"

#include "platform/gui/Ui.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace lending {

bool LendingSave::run(platform::Form& form, platform::Connection& connection, qint64 item,
                      const std::function<QString()>& refusal,
                      const std::function<void()>& writeItem,
                      const std::function<void()>& writeLending) {
    QString reason;
    {
        // The inner scope ends the transaction, committed or rolled back, before any refusal is
        // shown below.
        platform::Transaction transaction(connection); // rolls back unless committed
        connection.lockRow(u"base_book"_s, item);
        reason = refusal();
        if (reason.isEmpty()) {
            writeItem();
            held_ = 0;
            running_ = true;
            // held_ is cleared first so only an ending raised during this write and commit is
            // replayed. On failure both flags are reset and the exception passes on.
            try {
                writeLending();
                transaction.commit();
            } catch (...) {
                running_ = false;
                held_ = 0;
                throw;
            }
            running_ = false;
        }
    }
    if (!reason.isEmpty()) {
        platform::ui().information(&form, reason);
        return false;
    }
    // A held result of 0 is not replayed.
    if (const int result = std::exchange(held_, 0))
        form.done(result);
    return true;
}

bool LendingSave::hold(int result) {
    if (!running_)
        return false;
    held_ = result;
    return true;
}

} // namespace lending
