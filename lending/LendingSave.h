#pragma once

#include "platform/data/Database.h"
#include "platform/gui/Form.h"

#include <QString>
#include <functional>

namespace lending {

// The save of a lend-out or return form writes two rows, the item and the lending; this runs
// them as one transaction, so either both are stored or neither.
//
// The transaction is immediate: it takes the write lock at once, so a second copy of the
// program saving at the same time waits (up to the busy timeout) instead of failing, and the
// state checked inside it cannot change before the commit. On a server, where desks write at
// the same time, the item's row is locked first instead: a second desk saving the same item
// waits for the first one's commit and then checks the item as that left it.
//
// The edit form's write ends the dialog with SavedResult as soon as it has posted, before the
// commit. The form therefore passes every ending to hold() from its done(); while a save runs,
// the ending is held back and given to the form only once the transaction is committed. A
// failed write or commit rolls back and leaves the form open.
class LendingSave {
public:
    // Begins the transaction and asks refusal for the reason the save may not go on, checked
    // against the rows as they are now. A reason rolls back, writes nothing and is shown to the
    // user once the lock is released. Otherwise writeItem, writeLending and the commit follow.
    // Anything that raises rolls back and reaches the caller. True when committed.
    // item: the key of the item (base_book) the save is about.
    bool run(platform::Form& form, platform::Connection& connection, qint64 item,
             const std::function<QString()>& refusal, const std::function<void()>& writeItem,
             const std::function<void()>& writeLending);

    // For the form's done(): true when the ending is held back until the commit.
    bool hold(int result);

private:
    bool running_ = false;
    int held_ = 0;
};

} // namespace lending
