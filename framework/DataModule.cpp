/*
 * Each constructor takes over a file-level pointer, a destructor clears it only if it is still its
 * own, and dm() raises while it is null.
 */
#include "DataModule.h"

#include <stdexcept>

namespace framework {

namespace {
DataModule* current = nullptr;
}

DataModule::DataModule() { current = this; }

DataModule::~DataModule() {
    ADOQueryShare.close();
    ADOConnectionMain.close();
    if (current == this)
        current = nullptr;
}

DataModule& dm() {
    if (!current)
        throw std::logic_error("no data module");
    return *current;
}

bool hasDataModule() { return current != nullptr; }

} // namespace framework
