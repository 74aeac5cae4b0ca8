#pragma once

// The engine's file layer for the program's connections: every file operation goes to the
// engine's default layer as it is at that moment, but the current time that the engine's date
// functions read ('now') comes from the program's clock, so the views that compare with today
// follow a clock that tests fix. Private to platform/.
namespace platform::sqlite {

// The name to open connections with; registers the layer on first use.
const char* clockFilesName();

} // namespace platform::sqlite
