"""No database beside the program: the raw message box, and the program ends on OK."""

import os

from quillet_e2e import (BUTTON, Program, check, check_all_named, check_equal, find_all, log, main,
                         name)


def run(quillet, quillet_db):
    program = Program(quillet, quillet_db, with_database=False)
    try:
        program.start()
        # The sentence stands in the title bar and the word in the body, not the reverse.
        box = program.message("提示", title="无法找到数据库，系统将关闭！")
        check_all_named(box)
        buttons = [name(b) for b in find_all(box, roles=BUTTON)]
        check_equal(buttons, ["确定"], "the box's buttons")
        program.answer(box)
        code = program.wait_exit()
        log(f"the program ended with code {code}")
        check(code != 0, "the program ended with code 0 without its database")
        check(not os.path.exists(program.database), "a database file was made")
        check(not os.path.exists(os.path.join(program.home, "Desktop")),
              "a desktop shortcut was written although the user never worked in the program")
    finally:
        program.cleanup()


if __name__ == "__main__":
    raise SystemExit(main(run))
