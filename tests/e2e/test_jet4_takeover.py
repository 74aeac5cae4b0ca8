"""A tolvane.dll still in the Jet 4.0 format beside the real program: 否 leaves it as it was and
the program ends with the start-up failure box; 是 keeps it as tolvane-jet4.mdb, imports it into
a new tolvane.dll, shows the summary and starts on the new file."""

import hashlib
import os
import subprocess
import sys

from quillet_e2e import (Program, check, check_all_named, check_equal, find_all, log, main,
                         name, press_button, showing, wait_for, children)

WRITER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "jet4", "jet4writer.py")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def jet_program(quillet, quillet_db):
    program = Program(quillet, quillet_db, with_database=False)
    subprocess.run([sys.executable, WRITER, "lending", program.database, "--items", "300",
                    "--people", "30", "--lendings", "900"], check=True)
    return program


def box_starting(program, title, start):
    """The showing box with this title whose text begins with start."""
    def probe():
        for w in children(program.app()):
            if not showing(w) or (title is not None and name(w) != title):
                continue
            if any(name(l).startswith(start) for l in find_all(w, roles=["label", "static"])):
                return w
        return None
    box = wait_for(f"a box {title!r} saying {start!r}", probe)
    log(f"box {name(box)!r}: {start}...")
    return box


def declined(quillet, quillet_db):
    program = jet_program(quillet, quillet_db)
    try:
        before = digest(program.database)
        program.start()
        question = box_starting(program, "确认", "程序旁边的数据库文件 tolvane.dll 是旧的 Jet 4.0")
        check_all_named(question)
        press_button(question, "否")
        box = program.message("提示", title="无法找到数据库，系统将关闭！")
        program.answer(box)
        code = program.wait_exit()
        check(code != 0, "the program ended with code 0 without its database")
        check_equal(digest(program.database), before, "the Jet 4.0 file after 否")
        check_equal(sorted(os.listdir(program.bin)), ["quillet", "tolvane.dll"],
                    "the program's folder after 否")
    finally:
        program.cleanup()


def accepted(quillet, quillet_db):
    program = jet_program(quillet, quillet_db)
    try:
        before = digest(program.database)
        program.start()
        question = box_starting(program, "确认", "程序旁边的数据库文件 tolvane.dll 是旧的 Jet 4.0")
        press_button(question, "是")
        summary = box_starting(program, None, "已导入 Jet 4.0 数据库中的数据")
        texts = [name(l) for l in find_all(summary, roles=["label", "static"])]
        log("summary: " + " | ".join(texts))
        check(any("物品 300 条（原有 300 条）" in t for t in texts), "the summary's item count")
        check(any("借还状态不一致 2 条" in t for t in texts), "the summary's out-of-step rows")
        check_all_named(summary)
        press_button(summary, "确定")

        main_window = program.window("图书Quillet - 青石社区图书室")
        check_all_named(main_window)
        kept = os.path.join(program.bin, "tolvane-jet4.mdb")
        check_equal(digest(kept), before, "the Jet 4.0 file kept as tolvane-jet4.mdb")
        rows = program.sql("select top 5 * from base_book where 1=1 order by ono")
        check(len(rows) == 5, "the new file's items")
        lendings = program.sql("select top 5000 * from bill_lend where 1=1")
        check_equal(len(lendings), 900, "lendings in the new file")
        program.close_window("图书Quillet - 青石社区图书室")
        check_equal(program.wait_exit(), 0, "the program's exit code")
    finally:
        program.cleanup()


def run(quillet, quillet_db):
    declined(quillet, quillet_db)
    accepted(quillet, quillet_db)


if __name__ == "__main__":
    raise SystemExit(main(run))
