"""The program's command line as typed, from a folder and an executable whose names hold ":":
the database beside it is found; `showsql` counts only as the program's own first argument, so
`-style Fusion showsql` (the toolkit's option first) leaves it off and `showsql -style Fusion`
turns it on. Seen in the people list: the statement box under it, named 查询语句."""

from quillet_e2e import (Program, check, check_equal, find_all, log, main, press_button,
                         text_of, wait_for)

MAIN = "图书Quillet - 公司名称"
STATEMENT = "查询语句"


def statement_shown(program, arguments, expected):
    """Starts the program with the arguments and opens the people list; returns the text of its
    statement box once the list has refreshed (None when the box is not on screen), then ends
    the program. The box is on screen from the list's start or never."""
    program.start(*arguments)
    press_button(program.window(MAIN), "人员")
    people = program.window("人员")
    shown = None
    if expected:
        box = wait_for("the statement box", lambda: find_all(people, STATEMENT))[0]
        shown = wait_for("the list's statement", lambda: text_of(box))
    else:
        boxes = find_all(people, STATEMENT)
        shown = text_of(boxes[0]) if boxes else None
    press_button(people, "关闭")
    program.window_gone("人员")
    program.close_window(MAIN)
    check_equal(program.wait_exit(), 0, f"the exit code after {arguments}")
    return shown


def run(quillet, quillet_db):
    program = Program(quillet, quillet_db, exe_name="quillet:2")
    try:
        check(":" in program.exe, program.exe)

        shown = statement_shown(program, ["-style", "Fusion", "showsql"], False)
        check(shown is None, f"showsql after the toolkit's option turned it on: {shown!r}")
        log("-style Fusion showsql: no statement box")

        shown = statement_shown(program, ["showsql", "-style", "Fusion"], True)
        check(shown is not None, "showsql as the first argument shows no statement box")
        check("select" in shown and "base_usr" in shown, f"the statement box shows {shown!r}")
        log(f"showsql -style Fusion: {shown}")
    finally:
        program.cleanup()


if __name__ == "__main__":
    raise SystemExit(main(run))
