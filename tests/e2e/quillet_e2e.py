"""Drives the real Quillet program from outside, as a screen reader or a person would.

The program runs under the X server and D-Bus session that run.sh sets up; it is reached
through the accessibility interface (AT-SPI): windows by their titles, buttons by their
captions, boxes by their labels (or their hints where they have no label). Windows are closed
the way a window manager closes them, with a WM_DELETE_WINDOW message.

Every check that fails raises Failure; the scripts end with a non-zero code then.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
import Xlib.error
from Xlib import X, display, protocol

# Long enough for a slow, busy machine; the waits end as soon as the state is there.
TIMEOUT = 60.0
POLL = 0.1


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def wait_for(what, probe, timeout=TIMEOUT):
    """Calls probe until it returns something truthy; fails with `what` after the timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # the tree changes under us while windows come and go
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out waiting for {what}{detail}")
        time.sleep(POLL)


# ---- the accessible tree --------------------------------------------------------------------

def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return []
    result = []
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            result.append(child)
    return result


def role(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return ""


def name(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def states(acc):
    try:
        return acc.getState()
    except Exception:
        return None


def has_state(acc, state):
    s = states(acc)
    return s is not None and s.contains(state)


def showing(acc):
    return has_state(acc, pyatspi.STATE_SHOWING)


def enabled(acc):
    return has_state(acc, pyatspi.STATE_ENABLED) or has_state(acc, pyatspi.STATE_SENSITIVE)


def focused(acc):
    return has_state(acc, pyatspi.STATE_FOCUSED)


# Roles whose insides are content rather than controls: the rows of a grid, the web page.
CONTENT_ROLES = {"table", "tree table", "tree", "list", "document web", "document frame",
                 "calendar"}


def walk(acc, into_content=False):
    """Every accessible below acc (not acc itself), depth first in the order of the tree."""
    for child in children(acc):
        yield child
        if into_content or role(child) not in CONTENT_ROLES:
            yield from walk(child, into_content)


def labels(acc):
    """The names of the labels that label acc (AT-SPI's labelled-by relation)."""
    result = []
    try:
        relations = acc.getRelationSet()
    except Exception:
        return result
    for relation in relations:
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            result.append(name(relation.getTarget(i)))
    return result


def known_as(acc, name_):
    """Whether a screen reader announces acc as name_: by its name or, for a drop-down list
    (whose name on Linux is the item it shows), by the label that labels it."""
    if name(acc) == name_:
        return True
    return role(acc) in COMBO and name_ in labels(acc)


def find_all(root, name_=None, roles=None, only_showing=True):
    found = []
    for acc in walk(root):
        if name_ is not None and not known_as(acc, name_):
            continue
        if roles is not None and role(acc) not in roles:
            continue
        if only_showing and not showing(acc):
            continue
        found.append(acc)
    return found


def find(root, name_, roles=None, timeout=TIMEOUT):
    """The one showing accessible named name_ (of one of the roles) below root."""
    def probe():
        hits = find_all(root, name_, roles)
        if len(hits) > 1:
            raise Failure(f"{len(hits)} controls named {name_!r} ({[role(h) for h in hits]})")
        return hits[0] if hits else None
    return wait_for(f"a control named {name_!r} ({roles or 'any role'})", probe, timeout)


BUTTON = ["push button"]
TEXT = ["text", "entry", "password text"]
SPIN = ["spin button"]
COMBO = ["combo box"]
CHECK = ["check box"]


def button(window, caption, timeout=TIMEOUT):
    return find(window, caption, BUTTON, timeout)


def press(acc):
    """Runs the control's press (or toggle) action, as a screen reader's user does."""
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "press", "Toggle", "toggle", "click"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    raise Failure(f"{role(acc)} {name(acc)!r} has no press action (only {names})")


def press_button(window, caption):
    b = button(window, caption)
    wait_for(f"button {caption!r} enabled", lambda: enabled(b))
    log(f"  press {caption}")
    press(b)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def set_text(acc, value):
    """Replaces the text of an editable box, then waits until the box shows it."""
    acc.queryEditableText().setTextContents(value)
    wait_for(f"{name(acc)!r} to read {value!r}", lambda: text_of(acc) == value)


def fill(window, label, value, roles=TEXT):
    log(f"  {label} := {value}")
    set_text(find(window, label, roles), value)


def focus(acc):
    acc.queryComponent().grabFocus()
    wait_for(f"focus on {name(acc)!r}", lambda: focused(acc))


# ---- keyboard ------------------------------------------------------------------------------

def key(keysym_name):
    """Presses and releases one key (an X keysym name such as "Tab" or "Return")."""
    from Xlib import XK
    keysym = XK.string_to_keysym(keysym_name)
    if keysym == 0:
        raise Failure(f"no key {keysym_name!r}")
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def type_text(acc, value):
    """Empties the box, then types value into it key by key, as a person does: the control
    sees every keystroke, as it does when the user types."""
    from Xlib import XK
    focus(acc)
    acc.queryEditableText().setTextContents("")
    wait_for(f"{name(acc)!r} to be empty", lambda: text_of(acc) == "")
    log(f"  type {value!r} into {name(acc)}")
    for char in value:
        keysym = XK.string_to_keysym(char) or XK.string_to_keysym(
            {"-": "minus", " ": "space", ".": "period", "/": "slash", ":": "colon"}.get(char, ""))
        if keysym == 0:
            raise Failure(f"cannot type {char!r}")
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    wait_for(f"{name(acc)!r} to read {value!r}", lambda: text_of(acc) == value)


# ---- grids ---------------------------------------------------------------------------------

def grid_texts(window):
    """The texts of every cell and header of the window's grids."""
    texts = []
    for grid in find_all(window, roles=["table", "tree table", "tree"]):
        texts.extend(name(acc) for acc in walk(grid, into_content=True))
    return texts


# ---- windows -------------------------------------------------------------------------------

class Program:
    """One copy of the program in its own folder, with its own home folder."""

    def __init__(self, quillet, quillet_db, with_database=True, init_args=(), exe_name="quillet"):
        self.quillet_db = quillet_db
        self.root = tempfile.mkdtemp(prefix="quillet-e2e-")
        self.bin = os.path.join(self.root, "bin")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.bin)
        os.makedirs(self.home)
        self.exe = os.path.join(self.bin, exe_name)
        shutil.copy2(quillet, self.exe)
        self.database = os.path.join(self.bin, "tolvane.dll")
        if with_database:
            subprocess.run([quillet_db, "init", self.database, *init_args], check=True,
                           stdout=subprocess.DEVNULL)
        self.process = None
        self._app = None

    def start(self, *arguments, web_base="http://127.0.0.1:9"):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            # By default nothing answers there: the program shows its own home page at once.
            "QUILLET_WEB_BASE": web_base,
            "QT_ACCESSIBILITY": "1",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LANG": "C.UTF-8",
        })
        env.pop("QT_QPA_PLATFORM", None)  # a real window on the X server
        # Started from another working directory: the database is found beside the program.
        self.process = subprocess.Popen([self.exe, *arguments], cwd=self.root, env=env)
        self._app = None  # a program started again is another application on the bus
        log(f"started {self.exe} (pid {self.process.pid})")
        return self

    def app(self):
        if self._app is not None:
            return self._app

        def probe():
            if self.process.poll() is not None:
                raise Failure(f"the program ended with code {self.process.returncode} "
                              "before it showed up on the accessibility bus")
            desktop = pyatspi.Registry.getDesktop(0)
            for acc in children(desktop):
                try:
                    if acc.get_process_id() == self.process.pid:
                        return acc
                except Exception:
                    continue
            return None
        self._app = wait_for("the program on the accessibility bus", probe)
        return self._app

    def windows(self):
        return [w for w in children(self.app()) if showing(w) or role(w) in ("dialog", "alert")]

    def window_titles(self):
        return [name(w) for w in children(self.app()) if showing(w)]

    def window(self, title, timeout=TIMEOUT):
        def probe():
            for w in children(self.app()):
                if name(w) == title and showing(w):
                    return w
            return None
        try:
            w = wait_for(f"the window {title!r}", probe, timeout)
        except Failure as failure:
            raise Failure(f"{failure}; open windows: {self.window_titles()}") from None
        log(f"window {title!r}")
        return w

    def window_gone(self, title, timeout=TIMEOUT):
        def probe():
            if self.process.poll() is not None:
                return True
            return all(name(w) != title or not showing(w) for w in children(self.app()))
        wait_for(f"the window {title!r} to close", probe, timeout)

    def message(self, text, title=None):
        """The message box that shows text (and has the title, when given)."""
        def probe():
            for w in children(self.app()):
                if not showing(w) or (title is not None and name(w) != title):
                    continue
                if any(name(l) == text for l in find_all(w, roles=["label", "static"])):
                    return w
            return None
        try:
            box = wait_for(f"a message {text!r}", probe)
        except Failure as failure:
            raise Failure(f"{failure}; open windows: {self.window_titles()}") from None
        log(f"message {name(box)!r}: {text}")
        return box

    def answer(self, box, caption="确定"):
        box_title = name(box)
        press_button(box, caption)
        self.window_gone(box_title)

    def close_window(self, title):
        """Asks the window to close, as the close button of its title bar does.

        A window that a modal form has just released may not take the request yet (the
        toolkit refuses to close a window while a modal one blocks it), so the request is
        repeated until the window is gone or the program has ended."""
        log(f"  close window {title!r}")
        deadline = time.monotonic() + TIMEOUT
        while True:
            if self.process.poll() is not None or not self._send_delete(title):
                return
            retry = time.monotonic() + 3
            while time.monotonic() < retry:
                if self.process.poll() is not None or not self._x_windows(title):
                    return
                time.sleep(POLL)
            if time.monotonic() > deadline:
                raise Failure(f"the window {title!r} did not close")
            log(f"  close window {title!r} again")

    @staticmethod
    def _x_windows(title):
        """The ids of the shown top-level X windows titled title.

        Windows come and go while they are listed: one that is destroyed between the listing
        and the reading of its title or state is simply not there (X answers BadWindow)."""
        x = display.Display()
        try:
            net_name = x.intern_atom("_NET_WM_NAME")
            utf8 = x.intern_atom("UTF8_STRING")
            found = []
            for w in x.screen().root.query_tree().children:
                try:
                    prop = w.get_full_property(net_name, utf8)
                    if prop is None or prop.value.decode("utf-8", "replace") != title:
                        continue
                    # A hidden window keeps its title; only a shown one is open.
                    if w.get_attributes().map_state != X.IsViewable:
                        continue
                except (Xlib.error.BadWindow, Xlib.error.BadDrawable):
                    continue
                found.append(w.id)
            return found
        finally:
            x.close()

    @staticmethod
    def _send_delete(title):
        """Sends WM_DELETE_WINDOW to the one X window with the title; False when there is none
        (also when the window went away just before the message reached it)."""
        targets = Program._x_windows(title)
        if not targets:
            return False
        if len(targets) != 1:
            raise Failure(f"{len(targets)} X windows titled {title!r}")
        x = display.Display()
        gone = Xlib.error.CatchError(Xlib.error.BadWindow)
        try:
            protocols = x.intern_atom("WM_PROTOCOLS")
            delete = x.intern_atom("WM_DELETE_WINDOW")
            window = x.create_resource_object("window", targets[0])
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, onerror=gone)
            # A round trip, so that an error for the message has arrived before it is looked at.
            x.sync()
        finally:
            x.close()
        return gone.get_error() is None

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s") from None

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def sql(self, statement):
        """Rows of a select run by quillet-db on the program's database: a list of dicts."""
        done = subprocess.run([self.quillet_db, "sql", self.database, statement],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise Failure(f"quillet-db sql {statement!r}: {done.stderr.strip()}")
        out = done.stdout
        lines = [line for line in out.split("\n") if line != ""]
        if not lines:
            return []
        header = lines[0].split("\t")
        return [dict(zip(header, line.split("\t"))) for line in lines[1:]]

    def cleanup(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)


# ---- the maker's web site -------------------------------------------------------------------

class RecordingWebServer:
    """A web server on 127.0.0.1 standing in for the maker's site: it answers every page with
    a short page of its own and keeps the address of every request (the favicon left out)."""

    def __init__(self):
        import http.server
        import threading
        requests = self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if not self.path.startswith("/favicon"):
                    requests.append(self.path)
                body = "<html><body><p>maker page</p></body></html>".encode("utf-8")
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = f"http://127.0.0.1:{self._server.server_address[1]}"
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def request(self, path, timeout=TIMEOUT):
        """The query of the first request for path, as a dict of decoded values."""
        from urllib.parse import parse_qs, urlsplit

        def probe():
            for target in list(self.requests):
                parts = urlsplit(target)
                if parts.path == path:
                    return {k: v[0] for k, v in parse_qs(parts.query,
                                                         keep_blank_values=True).items()}
            return None
        try:
            return wait_for(f"a request for {path}", probe, timeout)
        except Failure as failure:
            raise Failure(f"{failure}; requests seen: {self.requests}") from None

    def close(self):
        self._server.shutdown()
        self._server.server_close()


# ---- checks --------------------------------------------------------------------------------

def check(condition, message):
    if not condition:
        raise Failure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


def unnamed_controls(window):
    """Every showing, focusable control in the window that has no accessible name.

    The insides of grids, lists and the web page are content, not controls, and are passed over;
    the grid or list itself must have a name."""
    missing = []
    for acc in walk(window):
        if not (showing(acc) and has_state(acc, pyatspi.STATE_FOCUSABLE)):
            continue
        if not name(acc).strip() and not any(l.strip() for l in labels(acc)):
            missing.append(f"{role(acc)} (parent {role(acc.parent)} {name(acc.parent)!r})")
    return missing


def check_all_named(window):
    missing = unnamed_controls(window)
    if missing:
        raise Failure(f"controls without an accessible name in {name(window)!r}: {missing}")
    count = sum(1 for acc in walk(window)
                if showing(acc) and has_state(acc, pyatspi.STATE_FOCUSABLE))
    log(f"  all {count} focusable controls of {name(window)!r} are named")


def main(run):
    """Runs run(quillet, quillet_db) with the two paths from the command line."""
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} QUILLET QUILLET_DB", file=sys.stderr)
        return 2
    try:
        run(sys.argv[1], sys.argv[2])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr, flush=True)
        return 1
    print("PASS", flush=True)
    return 0
