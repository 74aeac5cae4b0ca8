"""The harness itself, on its own X server: finding a window by its title and asking it to close
while other windows come and go at the same moment, as the program's forms and message boxes
do. A window that goes away between the listing and the reading of its title is not there; it
is never an error. Hidden windows keep their titles but are not open.

The program is not started; the two paths on the command line are not used."""

import threading
import time

from Xlib import X, Xatom, display

from quillet_e2e import Program, check, check_equal, log, main

CHURN = "来来去去"
STAY = "留下"
DURATION = 4.0


def make_window(x, title, mapped=True):
    screen = x.screen()
    window = screen.root.create_window(0, 0, 40, 30, 0, screen.root_depth, X.InputOutput,
                                       X.CopyFromParent)
    window.change_property(x.intern_atom("_NET_WM_NAME"), x.intern_atom("UTF8_STRING"), 8,
                           title.encode("utf-8"))
    window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"x")
    if mapped:
        window.map()
    return window


def churn(stop, made):
    """Makes and destroys windows titled CHURN0 ... CHURN39 in batches until stop is set."""
    x = display.Display()
    try:
        while not stop.is_set():
            batch = [make_window(x, f"{CHURN}{i}") for i in range(40)]
            x.sync()
            made[0] += len(batch)
            for window in batch:
                window.destroy()
            x.sync()
    finally:
        x.close()


def run(quillet, quillet_db):
    del quillet, quillet_db
    x = display.Display()
    stay = make_window(x, STAY)
    make_window(x, STAY, mapped=False)  # hidden: the same title, never open
    x.sync()

    stop = threading.Event()
    made = [0]
    worker = threading.Thread(target=churn, args=(stop, made), daemon=True)
    worker.start()
    listings = 0
    seen_churn = 0
    try:
        deadline = time.monotonic() + DURATION
        while time.monotonic() < deadline:
            check_equal(Program._x_windows(STAY), [stay.id], "the shown windows titled STAY")
            title = f"{CHURN}{listings % 40}"
            seen_churn += len(Program._x_windows(title))
            # A window gone before the message reaches it is not an error; one still there
            # takes it (nothing here acts on it).
            Program._send_delete(title)
            listings += 1
    finally:
        stop.set()
        worker.join(10)
    log(f"{listings} listings while {made[0]} windows came and went "
        f"({seen_churn} seen open)")
    check(made[0] > 0 and seen_churn > 0, "no window came and went during the listings")

    # Shown windows only; once destroyed, gone.
    stay.destroy()
    x.sync()
    check_equal(Program._x_windows(STAY), [], "windows titled STAY after it was destroyed")
    x.close()


if __name__ == "__main__":
    raise SystemExit(main(run))
